/*
 * Checks how one reply to several joined commands is divided among them, and which commands may
 * share a request at all. The splitter takes the commands in the order sent and the whole text,
 * and gives one share for each command, empty for a silent one, or no result when a line cannot be
 * attributed with certainty. The kind of a command decides what it may print: a query has to
 * answer, a set may stay silent, and a player list runs up to its blank line.
 */
#include "connection/ReplySplitter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vx {
namespace {

using Strings = std::vector<std::string>;

// Replies as the engine prints them; each case says what each command
// printed, or that the reply cannot be read per command.
TEST(ReplySplitter, AttributesEachLineToOneCommand)
{
    const std::string hostname = "\"sv_hostname\" is: \"^5Box^7\" default: \"BlackOpsPublic^7\"\n  Domain is any text\n";
    // The latched, domain and choice lines do not name their dvar, so they can only be attributed
    // by following the query's first line.
    const std::string gametype = "\"g_gametype\" is: \"tdm^7\" default: \"tdm^7\"\n"
                                 "latched: \"dm\"\n"
                                 "  Domain is one of the following:\n   0: tdm\n   1: dm\n  10: sd\n";
    // The player's name is chosen to look like the start of a query's answer. The list must not be
    // cut there: it ends at the blank line and nowhere earlier.
    const std::string playerList =
        "map: mp_nuked\n"
        "num score ping guid       name            team lastmsg address               qport  rate\n"
        "--- ----- ---- ---------- --------------- ---- ------- --------------------- ------ -----\n"
        "  3    10   48 123456 \"Bob\" is: x^7          1       0 1.2.3.4:28960          12345 25000\n"
        "\n";
    // Names are matched without regard to case and slots by number: "E will be changed" belongs to
    // the set of e, and "Client 7" answers "clientkick 07". Lines that name neither, such as the
    // ban refusals, fall to a command by their order. Shares keep the colour codes, although these
    // are ignored when matching.
    const struct {
        const char *what;
        Strings commands;
        std::string reply;
        std::optional<Strings> shares;
    } cases[] = {
        {"queries, one with latched value and choices", {"sv_hostname", "G_GAMETYPE"}, hostname + gametype,
         Strings{hostname, gametype}},
        {"an unknown dvar", {"nope", "sv_hostname"}, "Unknown command \"nope\"\n" + hostname,
         Strings{"Unknown command \"nope\"\n", hostname}},
        {"a query without its domain line", {"sv_hostname", "nope"},
         "\"sv_hostname\" is: \"a^7\" default: \"b^7\"\nUnknown command \"nope\"\n",
         Strings{"\"sv_hostname\" is: \"a^7\" default: \"b^7\"\n", "Unknown command \"nope\"\n"}},
        {"silent sets and refusals naming their dvar",
         {"setadmindvar a \"1\"", "setadmindvar scr_xpscale \"2\"", "setadmindvar b \"x\"", "setadmindvar c \"1\"",
          "setadmindvar d \"1\"", "setadmindvar e \"1\""},
         "scr_xpscale is read only.\n'0' is not a valid value for dvar 'b'\n  Domain is any integer from 10 to 1000\n"
         "setadmindvar failed: dvar 'd' not found.\nE will be changed upon restarting.\n",
         Strings{"", "scr_xpscale is read only.\n",
                 "'0' is not a valid value for dvar 'b'\n  Domain is any integer from 10 to 1000\n", "",
                 "setadmindvar failed: dvar 'd' not found.\n", "E will be changed upon restarting.\n"}},
        {"the server reads '%' as '.'", {"setadmindvar a%b \"1\""}, "a.b is write protected.\n",
         Strings{"a.b is write protected.\n"}},
        {"kicks and bans on their slots, colour codes ignored",
         {"clientkick 3 \"bye\"", "tempbanclient 11", "banclient 2", "clientkick 07", "tell 4 hi", "banclient 12"},
         "3:^3Havoc^7 bye\n11:^1Big ^7Bad Wolf EXE_PLAYERKICKED\n^1Big ^7Bad Wolf (guid 123456789) was kicked by "
         "the server\nCan't ban user, GUID is 0\nClient 7 is not active\nThis GUID (5) is already banned\n",
         Strings{"3:^3Havoc^7 bye\n",
                 "11:^1Big ^7Bad Wolf EXE_PLAYERKICKED\n^1Big ^7Bad Wolf (guid 123456789) was kicked by the server\n",
                 "Can't ban user, GUID is 0\n", "Client 7 is not active\n", "", "This GUID (5) is already banned\n"}},
        {"a restricted server refuses each set", {"setadmindvar a \"1\"", "setadmindvar b \"2\""},
         "Unknown command \"setadmindvar\"\nUnknown command \"setadmindvar\"\n",
         Strings{"Unknown command \"setadmindvar\"\n", "Unknown command \"setadmindvar\"\n"}},
        {"the player list up to its blank line, then queries", {"teamstatus", "sv_hostname"},
         playerList + hostname, Strings{playerList, hostname}},
        {"a stopped server's player list", {"status", "sv_hostname"}, "Server is not running.\n" + hostname,
         Strings{"Server is not running.\n", hostname}},
        {"nothing at all from silent commands", {"setadmindvar a \"1\"", "say hi"}, "", Strings{"", ""}},
        // Cannot be read per command:
        {"a line nobody prints", {"sv_hostname", "setadmindvar a \"1\""}, hostname + "something else\n",
         std::nullopt},
        {"a refusal two sets could have printed", {"setadmindvar a \"1\"", "setadmindvar A \"2\""},
         "a is read only.\n", std::nullopt},
        {"a query left unanswered", {"sv_hostname", "g_gametype"}, hostname, std::nullopt},
        {"answers out of order", {"g_gametype", "sv_hostname"}, hostname + gametype, std::nullopt},
        {"a kick of another slot", {"clientkick 3"}, "4:Ghost EXE_PLAYERKICKED\n", std::nullopt},
        {"a player list without the blank line that ends it", {"status", "sv_hostname"},
         "map: mp_nuked\n" + hostname, std::nullopt},
    };
    // The rows without shares expect no result at all instead of a partial one, because a single
    // doubtful line puts the others in doubt too. Sets of a and A name the same dvar, so its
    // refusal could belong to either. Queries answer in the order sent, so a missing or swapped
    // answer also makes the reply unreadable.
    for (const auto &c : cases)
        EXPECT_EQ(splitJointReply(c.commands, c.reply), c.shares) << c.what;
}

// A command without a kind has to go out alone, as its output could not be told apart from its
// neighbours'.
TEST(ReplySplitter, KindsOfCommands)
{
    EXPECT_EQ(packedKindOf("sv_hostname"), PackedKind::Query);
    EXPECT_EQ(packedKindOf("setadmindvar g_motd \"hi there\""), PackedKind::Set);
    EXPECT_EQ(packedKindOf("tempbanclient 3 \"x\""), PackedKind::ClientCommand);
    EXPECT_EQ(packedKindOf("say hello"), PackedKind::Silent);
    EXPECT_EQ(packedKindOf("teamstatus"), PackedKind::PlayerList);
    // A word of its own is not enough to be a query, as map_rotate shows, and an argument takes a
    // query or a player list out of its kind: "sv_hostname x" and "status x" have none. A set
    // without a value and an empty command have none either.
    for (const char *alone : {"status x", "dvardump", "kick all", "map_rotate", "sv_hostname x", "", "setadmindvar a"})
        EXPECT_FALSE(packedKindOf(alone).has_value()) << alone;
}

} // namespace
} // namespace vx
