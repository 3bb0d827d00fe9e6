#include "transport/MapCommand.h"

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

} // namespace
} // namespace vx
