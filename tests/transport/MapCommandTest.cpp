#include "transport/MapCommand.h"
#include "transport/ResendClass.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(MapCommand, FirstWordOfAnyCommandOutsideQuotes)
{
    const struct {
        const char *request;
        bool loadsMap;
    } cases[] = {
        {"map_rotate", true},
        {"map mp_nuked", true},
        {"MAP_Restart", true},
        {"fast_restart", true},
        {"devmap mp_array", true},
        {"  \tmap_rotate  ", true},
        {"\"map_rotate\"", true},
        {"say hi; map_rotate", true},
        {"say hi;map mp_havoc", true},
        {"say \"x\"\nfast_restart", true},
        {"setadmindvar sv_mapRotation \"gametype tdm map mp_nuked\"", false},
        {"say \"hi; map_rotate\"", false}, // inside the quotes: part of the message
        {"say \"a\"; \"b; map_restart\"", false},
        {"mapname", false},
        {"map_rotatex", false},
        {"sv_maprotation", false},
        {"teamstatus", false},
        {"", false},
        {";;", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(holdsMapCommand(c.request), c.loadsMap) << c.request;
}

// Only a request that surely changes nothing may be sent again soon; a word
// the caller cannot place is a change, a map command always a map command.
TEST(ResendClass, ReadsChangesAndMapCommands)
{
    const auto knowsDvar = [](std::string_view word) { return word == "sv_hostname"; };
    using enum ResendClass;
    const struct {
        const char *request;
        ResendClass withCache; // the connection's rule: dvars its cache knows
        ResendClass textOnly;  // the command-line client's rule
    } cases[] = {
        {"dvardump", Read, Read},
        {" TeamStatus ", Read, Read},
        {"status", Read, Read},
        {"serverinfo", Read, Read},
        {"sv_hostname", Read, Read},
        {"g_gametype", Change, Read}, // not in the cache: unknown to the connection
        {"sv_hostname x", Change, Change},
        {"say hi", Change, Change},
        {"kick all", Change, Change},
        {"quit", Change, Change},
        {"clientkick", Change, Change},
        {"status; say hi", Change, Change},
        {"status\nsay hi", Change, Change},
        {"\"sv_hostname\"", Change, Change},
        {"", Change, Change},
        {"map_rotate", MapCommand, MapCommand},
        {"status; fast_restart", MapCommand, MapCommand},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(resendClassOf(c.request, knowsDvar), c.withCache) << c.request;
        EXPECT_EQ(resendClassOf(c.request), c.textOnly) << c.request;
    }
}

} // namespace
} // namespace vx
