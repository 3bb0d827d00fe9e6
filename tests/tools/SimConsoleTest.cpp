// What the simulated server prints, compared with the engine's own formats.
#include "SimConsole.h"
#include "SimOutput.h"
#include "SimStateFile.h"
#include "SimStatus.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Puts the pieces of a reply together again, so that most tests compare text without caring where
// SimOutput cut it.
std::string joined(std::vector<std::string> pieces)
{
    std::string text;
    for (const auto &piece : pieces)
        text += piece;
    return text;
}

// Runs one command line and returns its whole reply. The console and the output are new on each
// call, so what one command leaves for the next is carried by `state`; tests that check a sequence
// must pass the same object.
std::string run(SimState &state, const std::string &command)
{
    SimOutput out;
    SimConsole(state).execute(command, out);
    return joined(out.finish());
}

std::string row(const SimPlayer &player, bool withTeam)
{
    SimOutput out;
    simPrintStatusRow(player, out, withTeam);
    return joined(out.finish());
}

// The sample player that the row tests start from. His port 28960 is below 32768 and his name is
// short and uncoloured, so a test can change one field and see the effect of that field alone.
SimPlayer bob()
{
    SimPlayer player;
    player.slot = 3;
    player.name = "Bob";
    player.score = 10;
    player.ping = 48;
    player.guid = 123456;
    player.address = "1.2.3.4:28960";
    player.qport = 12345;
    player.rate = 25000;
    player.team = 2;
    return player;
}

// A small state for tests that compare a whole reply: with makeDefault() the default players would
// be in the table too.
SimState emptyState()
{
    SimState state;
    state.addDvar(simStringDvar("rcon_password", "pw"));
    state.addDvar(simIntDvar("sv_maxclients", 18, 1, 32));
    return state;
}

TEST(SimStatus, RowsMatchTheEngineSamples)
{
    // The name is padded to 16 visible characters and the last-message column is 7 wide: "Bob"
    // gets 13 + 6 blanks before the 0, "democlient" 6 + 6. The ^7 after the name takes no part in
    // the count.
    EXPECT_EQ(row(bob(), false), "  3    10   48 123456 Bob^7                   0 1.2.3.4:28960          12345 25000\n");
    EXPECT_EQ(row(simDemoClient(), false),
              "  0     0    0      0 democlient^7            0 unknown                 1773  5000\n");
    // The team column adds 4 characters after the padded name, and a blank parts it from the
    // last-message column.
    EXPECT_EQ(row(bob(), true), "  3    10   48 123456 Bob^7                2       0 1.2.3.4:28960          12345 25000\n");
}

TEST(SimStatus, ColumnVariants)
{
    // `change` is a plain function pointer, so the lambdas in the table must not capture anything.
    struct Case {
        const char *what;
        void (*change)(SimPlayer &);
        const char *expected;
    };
    // Each expected row differs from Bob's plain row just where the change reaches. Port 40000 is
    // printed as a signed 16-bit number, 40000 - 65536 = -25536. Colour codes stay in the text but
    // do not count towards the 16, so "^1^2" is padded like the empty name. The address field is
    // 22 wide and the qport field 6, so a 22-character address and "-23456" leave no blank between
    // them.
    const Case cases[] = {
        {"connecting", [](SimPlayer &p) { p.state = SimClientState::Connecting; },
         "  3    10 CNCT 123456 Bob^7                   0 1.2.3.4:28960          12345 25000\n"},
        {"zombie", [](SimPlayer &p) { p.state = SimClientState::Zombie; },
         "  3    10 ZMBI 123456 Bob^7                   0 1.2.3.4:28960          12345 25000\n"},
        {"ping capped", [](SimPlayer &p) { p.ping = 12000; },
         "  3    10 9999 123456 Bob^7                   0 1.2.3.4:28960          12345 25000\n"},
        {"port above 32767 negative, guid signed", [](SimPlayer &p) { p.address = "1.2.3.4:40000"; p.guid = -5; },
         "  3    10   48     -5 Bob^7                   0 1.2.3.4:-25536         12345 25000\n"},
        {"colour codes not counted", [](SimPlayer &p) { p.name = "^1B^2o^3b"; },
         "  3    10   48 123456 ^1B^2o^3b^7                   0 1.2.3.4:28960          12345 25000\n"},
        {"name of 16 or more is not padded", [](SimPlayer &p) { p.name = "Sixteen_Letters!x"; },
         "  3    10   48 123456 Sixteen_Letters!x^7      0 1.2.3.4:28960          12345 25000\n"},
        {"blanks in a name", [](SimPlayer &p) { p.name = "Big Bad Wolf"; },
         "  3    10   48 123456 Big Bad Wolf^7          0 1.2.3.4:28960          12345 25000\n"},
        {"an address of 22 characters runs into a negative qport",
         [](SimPlayer &p) { p.address = "123.123.123.123:40000"; p.qport = -23456; },
         "  3    10   48 123456 Bob^7                   0 123.123.123.123:-25536-23456 25000\n"},
        {"empty name", [](SimPlayer &p) { p.name = ""; },
         "  3    10   48 123456 ^7                      0 1.2.3.4:28960          12345 25000\n"},
        {"colour codes only", [](SimPlayer &p) { p.name = "^1^2"; },
         "  3    10   48 123456 ^1^2^7                      0 1.2.3.4:28960          12345 25000\n"},
    };
    for (const auto &c : cases) {
        // A new Bob for each case keeps one change from leaking into the next row.
        SimPlayer player = bob();
        c.change(player);
        EXPECT_EQ(row(player, false), c.expected) << c.what;
    }
}

TEST(SimStatus, WholeReplyHasMapLineHeadingsAndBlankLine)
{
    SimState state = emptyState();
    state.addDvar(simStringDvar("mapname", "mp_array"));
    state.addPlayer(simDemoClient());
    state.addPlayer(bob());
    EXPECT_EQ(run(state, "teamstatus"),
              "map: mp_array\n"
              "num score ping guid       name            team lastmsg address               qport  rate\n"
              "--- ----- ---- ---------- --------------- ---- ------- --------------------- ------ -----\n"
              "  0     0    0      0 democlient^7         0       0 unknown                 1773  5000\n"
              "  3    10   48 123456 Bob^7                2       0 1.2.3.4:28960          12345 25000\n"
              "\n");
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
    // reply starts with this text. Bob's row and the closing blank line are left unchecked here.
    EXPECT_EQ(run(state, "status").rfind("map: mp_array\n"
                                         "num score ping guid   name            lastmsg address               qport rate\n"
                                         "--- ----- ---- ---------- --------------- ------- --------------------- ------ -----\n"
                                         "  0     0    0      0 democlient^7            0 unknown                 1773  5000\n",
                                         0),
              0u);
    // With sv_running at 0 the one sentence replaces the whole table, map line included.
    state.setValue("sv_running", "0");
    EXPECT_EQ(run(state, "status"), "Server is not running.\n");
}

TEST(SimDvars, DumpLayout)
{
    SimState state;
    state.addDvar(simStringDvar("sv_hostname", "^1Red"));
    // Added after sv_hostname but expected before it: the dump is in order of name, not of
    // insertion.
    state.addDvar(simIntDvar("Alpha", 3, 0, 9));
    auto latched = simIntDvar("sv_maxclients", 18, 1, 32);
    latched.latchedFlag = true;
    latched.latched = "12";
    state.addDvar(latched);
    auto hidden = simStringDvar("beta", "x");
    // A hidden dvar is missing from the list and from the total, yet it still counts as an index.
    // That is why the end of the dump says 3 dvars but 4 indexes.
    hidden.hidden = true;
    state.addDvar(hidden);
    EXPECT_EQ(run(state, "dvardump"),
              "=============================== DVAR DUMP ========================================\n"
              "      Alpha \"3\"\n"
              "      sv_hostname \"^1Red\"\n"
              "      sv_maxclients \"18\" -- latched \"12\"\n"
              "\n"
              "3 total dvars\n"
              "4 dvar indexes\n"
              "=============================== END DVAR DUMP =====================================\n");
}

TEST(SimDvars, QueryRepliesWithDomainLines)
{
    auto latched = simIntDvar("sv_maxclients", 18, 1, 32);
    latched.latched = "12";
    // The domain line follows from the type and the bounds. An upper bound of INT_MAX counts as no
    // bound, so 0 to INT_MAX reads "0 or bigger" while 10 to 1000 names both ends. A latched value
    // gets its own line between the value and the domain.
    const std::pair<SimDvar, const char *> cases[] = {
        {simBoolDvar("g_antilag", true), "\"g_antilag\" is: \"1^7\" default: \"1^7\"\n  Domain is 0 or 1\n"},
        {simIntDvar("sv_fps", 20, 10, 1000),
         "\"sv_fps\" is: \"20^7\" default: \"20^7\"\n  Domain is any integer from 10 to 1000\n"},
        {simIntDvar("g_inactivity", 0, 0, INT_MAX),
         "\"g_inactivity\" is: \"0^7\" default: \"0^7\"\n  Domain is any integer 0 or bigger\n"},
        {simFloatDvar("sv_kickBanTime", 300, 0, 3600),
         "\"sv_kickBanTime\" is: \"300^7\" default: \"300^7\"\n  Domain is any number from 0 to 3600\n"},
        {simStringDvar("sv_hostname", "^2Green"),
         "\"sv_hostname\" is: \"^2Green^7\" default: \"^2Green^7\"\n  Domain is any text\n"},
        {simEnumDvar("g_mode", "b", {"a", "b"}),
         "\"g_mode\" is: \"b^7\" default: \"b^7\"\n  Domain is one of the following:\n   0: a\n   1: b\n"},
        {latched,
         "\"sv_maxclients\" is: \"18^7\" default: \"18^7\"\nlatched: \"12\"\n  Domain is any integer from 1 to 32\n"},
    };
    for (const auto &[dvar, expected] : cases) {
        SimState state;
        state.addDvar(dvar);
        EXPECT_EQ(run(state, dvar.name), expected);
        // Only the first word is quoted back; the argument "extra" does not appear.
        EXPECT_EQ(run(state, "SV_unknown_thing extra"), "Unknown command \"SV_unknown_thing\"\n");
    }
}

TEST(SimDvars, SetAdminDvarTexts)
{
    SimState state = SimState::makeDefault("pw");
    // The commands run in this order on one state, and the checks after the loop read what they
    // left. "abc" is converted to 0 before the range test, so the refusal names '0' rather than
    // the typed text; 5000 fails on the upper bound. An empty reply means that the value was set
    // at once.
    const std::pair<const char *, const char *> cases[] = {
        {"setadmindvar sv_fps", "USAGE: setadmindvar <variable> <value>\n"},
        {"setadmindvar no_such_dvar 1", "setadmindvar failed: dvar 'no_such_dvar' not found.\n"},
        {"setadmindvar sv_fps abc", "'0' is not a valid value for dvar 'sv_fps'\n  Domain is any integer from 10 to 1000\n"},
        {"setadmindvar sv_fps 5000", "'5000' is not a valid value for dvar 'sv_fps'\n  Domain is any integer from 10 to 1000\n"},
        {"setadmindvar sv_ranked 2", "sv_ranked is read only.\n"},
        {"setadmindvar sv_cheats 1", "sv_cheats is write protected.\n"},
        {"setadmindvar sv_maxclients 12", "sv_maxclients will be changed upon restarting.\n"},
        {"setadmindvar sv_fps 30", ""},
        {"setadmindvar sv_hostname \"My ^1Server\"", ""},
        {"setadmindvar sv_mapRotation \"\"", ""},
    };
    for (const auto &[command, expected] : cases)
        EXPECT_EQ(run(state, command), expected) << command;
    EXPECT_EQ(state.value("sv_fps"), "30");
    EXPECT_EQ(state.value("sv_hostname"), "My ^1Server");
    EXPECT_EQ(state.value("sv_mapRotation"), "");
    // The accepted 12 is only latched. The current value stays 18 until the map command below
    // loads a map and puts the latched value in force.
    EXPECT_EQ(state.value("sv_maxclients"), "18");
    EXPECT_EQ(*state.findDvar("sv_maxclients")->latched, "12");
    run(state, "map mp_havoc");
    EXPECT_EQ(state.value("sv_maxclients"), "12");
}

// The simulator's own controls change a player while it runs.
TEST(SimPlayers, PingAndNameControls)
{
    SimState state = SimState::makeDefault("pw"); // bots in 1-10
    // The order matters: the refused "fast" comes after 420 was set, so the check for 420 below
    // also shows that a bad value changes nothing. The unquoted name has two words, and both must
    // end up in the name.
    const std::pair<const char *, const char *> steps[] = {
        {"sim_setping 3 420", ""},
        {"sim_setname 4 ^1New ^7Name", ""},
        {"sim_setping 3 fast", "Bad ping: fast\n"},
        {"sim_setping 40 100", "Client 40 is not active\n"},
        {"sim_setname 4", "Usage: sim_setname <client number> <value>\n"},
        {"sim_setping x 100", "Usage: sim_setping <client number> <value>\n"},
    };
    for (const auto &[command, expected] : steps)
        EXPECT_EQ(run(state, command), expected) << command;
    EXPECT_EQ(state.players().at(3).ping, 420);
    EXPECT_EQ(state.players().at(4).name, "^1New ^7Name");
}

TEST(SimPlayers, ClientCommandTexts)
{
    SimState state = SimState::makeDefault("pw"); // bots in 1-10, guids in 11 and 12
    // The steps build on each other, since a successful kick or ban empties the slot and the same
    // command then answers "not active". Slot 40 is out of range, while 15 is a valid slot with
    // nobody in it. Bots have guid 0 and cannot be banned, so 3 stays in the game. A reason given
    // with the command takes the place of EXE_PLAYERKICKED.
    const std::pair<const char *, const char *> steps[] = {
        {"clientkick", "Usage: clientkick <client number> <optional reason>\n"},
        {"clientkick \"\"", "No player specified.\n"},
        {"clientkick 3x", "Bad slot number: 3x\n"},
        {"clientkick 40", "Bad client slot: 40\n"},
        {"clientkick 15", "Client 15 is not active\n"},
        {"clientkick 2", "2:Ghost EXE_PLAYERKICKED\n"},
        {"clientkick 2", "Client 2 is not active\n"},
        {"banclient 3", "Can't ban user, GUID is 0\n"},
        {"banclient 11 cheating", "11:^1Big ^7Bad Wolf cheating\n"},
        {"banclient 11", "Client 11 is not active\n"},
        {"tempbanclient 12", "12:Smith, John EXE_PLAYERKICKED\nSmith, John (guid -1284506345) was kicked by the server\n"},
        {"tell 12 hello there", ""},
        {"tell 99 nobody", ""},
        {"tell 5 \"hi; there\"", ""},
        {"say \"hello all\"", ""},
        {"kick raptor", "10:Raptor EXE_PLAYERKICKED\n"},
    };
    for (const auto &[command, expected] : steps)
        EXPECT_EQ(run(state, command), expected) << command;
    // Player 12 was gone by the time of his tell and slot 99 does not exist, so those two left no
    // message although their replies were empty as well.
    EXPECT_EQ(state.messages(), (std::vector<std::string>{"tell 5: hi; there", "say: hello all"}));
    const std::string all = run(state, "kick all");
    // The first line with its line feed is 32 characters long. The 33rd is the start of the first
    // kick line, which shows that "all" is first looked up as a player's name and then still kicks
    // everyone.
    EXPECT_EQ(all.substr(0, 33), "Player all is not on the server\n1");
    EXPECT_EQ(state.players().size(), 1u) << "only the democlient stays";
    EXPECT_TRUE(state.players().count(0));
}

TEST(SimPlayers, AGuidBannedOnceIsRefusedAgain)
{
    SimState state = SimState::makeDefault("pw");
    // Guid 4711 is banned before its player joins, while -7 is not yet banned and belongs to two
    // players. Banning 15 therefore makes the same command fail for 16.
    ASSERT_EQ(simApplyStateText(state, "banned 4711\nplayer 14 Again guid=4711\nplayer 15 Twin guid=-7\n"
                                       "player 16 Twin2 guid=-7\n"),
              "");
    EXPECT_EQ(run(state, "banclient 14"), "This GUID (4711) is already banned\n");
    EXPECT_EQ(run(state, "banclient 15"), "15:Twin EXE_PLAYERKICKED\n");
    EXPECT_EQ(run(state, "banclient 16"), "This GUID (-7) is already banned\n");
    // A refused ban must not kick: both players are still in their slots.
    EXPECT_TRUE(state.players().count(14) && state.players().count(16));
}

TEST(SimConsole, SayAndTellAreKeptWithTheirText)
{
    SimState state = SimState::makeDefault("pw");
    // Three commands in one line. The semicolon inside the quotes does not split, TELL is
    // recognised in capitals, the two blanks between unquoted words become one, and a bare say is
    // kept with an empty text.
    run(state, "say \"^1hello; all\";TELL 12 private  word;say");
    EXPECT_EQ(state.broadcasts(), (std::vector<SimBroadcast>{
                                      {"say", "", "^1hello; all"}, {"tell", "12", "private word"}, {"say", "", ""}}));
}

TEST(SimConsole, SplitsCommandsAtSemicolonsOutsideQuotesAndLineFeeds)
{
    SimState state = SimState::makeDefault("pw");
    // The setadmindvar succeeds silently, so the reply begins with the g_gametype query. The line
    // feed ends that query just as a semicolon would.
    EXPECT_EQ(run(state, "setadmindvar sv_hostname \"a;b\";g_gametype\nnope"),
              "\"g_gametype\" is: \"tdm^7\" default: \"tdm^7\"\n  Domain is any text\nUnknown command \"nope\"\n");
    EXPECT_EQ(state.value("sv_hostname"), "a;b");
    // Empty commands between semicolons are passed over without an "Unknown command" reply.
    EXPECT_EQ(run(state, ";; "), "");
}

TEST(SimConsole, RestrictedAccessAnswersUnknownCommand)
{
    SimState state = SimState::makeDefault("pw");
    // The allow list holds commands and dvars alike. A dvar that is not on it looks as if it did
    // not exist: a query gets "Unknown command" and setadmindvar gets "not found", although
    // setadmindvar itself is allowed.
    ASSERT_EQ(simApplyStateText(state, "allow teamstatus setadmindvar sv_hostname dvardump"), "");
    EXPECT_EQ(run(state, "g_gametype"), "Unknown command \"g_gametype\"\n");
    EXPECT_EQ(run(state, "map_rotate"), "Unknown command \"map_rotate\"\n");
    EXPECT_EQ(run(state, "setadmindvar g_gametype dm"), "setadmindvar failed: dvar 'g_gametype' not found.\n");
    EXPECT_EQ(run(state, "setadmindvar sv_hostname x"), "");
    // The dump counts what the list lets through, so the one permitted dvar makes a total of 1.
    EXPECT_NE(run(state, "dvardump").find("      sv_hostname \"x\"\n\n1 total dvars\n"), std::string::npos);
}

TEST(SimMaps, RotationAdvancesAndWraps)
{
    SimState state = SimState::makeDefault("pw");
    state.setValue("sv_mapRotation", "gametype dom map mp_cracked map mp_array gametype sd map mp_villa");
    // An empty current rotation makes the first map_rotate start from the full sv_mapRotation.
    state.setValue("sv_mapRotationCurrent", "");
    // Each rotate uses up the text through the next "map NAME" and keeps the rest. The second
    // entry has no gametype of its own, so dom stays in force. After the third nothing is left,
    // and the fourth rotate refills from sv_mapRotation and repeats the first result.
    const std::tuple<const char *, const char *, const char *> expected[] = {
        {"mp_cracked", "dom", "map mp_array gametype sd map mp_villa"},
        {"mp_array", "dom", "gametype sd map mp_villa"},
        {"mp_villa", "sd", ""},
        {"mp_cracked", "dom", "map mp_array gametype sd map mp_villa"},
    };
    for (const auto &[map, gametype, rest] : expected) {
        EXPECT_EQ(run(state, "map_rotate"), "");
        EXPECT_EQ(state.value("mapname"), map);
        EXPECT_EQ(state.value("g_gametype"), gametype);
        EXPECT_EQ(state.value("sv_mapRotationCurrent"), rest);
    }
    // A map can be loaded by name without being in the rotation.
    EXPECT_EQ(run(state, "map mp_nuked"), "");
    EXPECT_EQ(state.value("mapname"), "mp_nuked");
    EXPECT_EQ(run(state, "map mp_nowhere"), "Can't find map mp_nowhere\n");
    EXPECT_EQ(run(state, "map_restart;fast_restart"), "");
}

TEST(SimMaps, ANewGametypeWaitsForTheNextMap)
{
    SimState state = SimState::makeDefault("pw");
    // The change is latched: the query still shows tdm as the value, with dm on the latched line,
    // until a map is loaded.
    EXPECT_EQ(run(state, "setadmindvar g_gametype \"dm\""), "g_gametype will be changed upon restarting.\n");
    EXPECT_EQ(state.value("g_gametype"), "tdm");
    EXPECT_NE(run(state, "g_gametype").find("latched: \"dm\""), std::string::npos);
    run(state, "map mp_array");
    EXPECT_EQ(state.value("g_gametype"), "dm");

    // The rotation's own gametype wins over one set by hand before it.
    state.setValue("sv_mapRotation", "gametype sd map mp_villa");
    // The current rotation is set as well, so that the next rotate reads this entry and not a
    // remainder of the old one.
    state.setValue("sv_mapRotationCurrent", "gametype sd map mp_villa");
    run(state, "setadmindvar g_gametype \"dom\"");
    run(state, "map_rotate");
    EXPECT_EQ(state.value("g_gametype"), "sd");
    EXPECT_EQ(state.value("mapname"), "mp_villa");
}

TEST(SimMaps, PlaylistRotationSkipsExclusions)
{
    SimState state = SimState::makeDefault("pw");
    // The first exclusion names maps to skip under any gametype, the second a gametype and map
    // pair. A single rotate from mp_array has to land on mp_duga with dom.
    ASSERT_EQ(simApplyStateText(state, "playlists on\n"
                                       "set playlist 6\n"
                                       "set mapname mp_array\n"
                                       "set playlist_excludeMap \"mp_cracked mp_crisis\"\n"
                                       "set playlist_excludeGametypeMap \"dom mp_firingrange\"\n"),
              "");
    run(state, "map_rotate");
    EXPECT_EQ(state.value("mapname"), "mp_duga");
    EXPECT_EQ(state.value("g_gametype"), "dom");
}

TEST(SimPlayers, ScriptedChangesHappenBetweenStatusReplies)
{
    SimState state = SimState::makeDefault("pw");
    // The number after "after" counts status replies already given. Changes marked 1 are therefore
    // absent from the first reply and present in the second, and those marked 2 show in the third.
    // Both teamstatus and status advance the count.
    ASSERT_EQ(simApplyStateText(state, "after 1 leave 11\n"
                                       "after 1 join 14 \"^4New Guy\" guid=77 address=10.0.0.9:28960 team=1 ping=CNCT\n"
                                       "after 2 reconnect 12 10.9.9.9:5000\n"
                                       "after 2 ping 14 60\n"),
              "");
    const std::string first = run(state, "teamstatus");
    EXPECT_NE(first.find("^1Big ^7Bad Wolf"), std::string::npos);
    EXPECT_EQ(first.find("New Guy"), std::string::npos);
    const std::string second = run(state, "teamstatus");
    EXPECT_EQ(second.find("Big ^7Bad Wolf"), std::string::npos);
    EXPECT_NE(second.find(" 14     0 CNCT     77 ^4New Guy^7"), std::string::npos);
    EXPECT_EQ(run(state, "clientkick 11"), "Client 11 is not active\n");
    const std::string third = run(state, "status");
    // The scripted ping also ends the connecting state, so the column changes from CNCT to 60.
    EXPECT_NE(third.find(" 14     0   60     77 ^4New Guy^7"), std::string::npos);
    EXPECT_NE(third.find("10.9.9.9:5000"), std::string::npos);
}

TEST(SimOutput, FlushesWholePrintsAndCutsPieces)
{
    SimOutput nothing;
    // A command that prints nothing still yields one empty piece, so there is always something to
    // send as a reply.
    EXPECT_EQ(nothing.finish(), std::vector<std::string>{""});

    // 30 prints of 100 bytes: 20 fit under 2,031 bytes, then a flush.
    SimOutput out;
    for (int i = 0; i < 30; ++i)
        out.print(std::string(99, static_cast<char>('a' + i % 26)) + "\n");
    const auto pieces = out.finish();
    // The 21st print would make 2,100 bytes, so the 2,000 held so far go out first, cut at 1,156
    // into 1,156 + 844. The last ten prints make 1,000 bytes and fit in one piece.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 1156u);
    EXPECT_EQ(pieces[1].size(), 2000u - 1156u);
    EXPECT_EQ(pieces[2].size(), 1000u);

    SimOutput tiny; // one-byte prints fill the buffer to the last byte
    for (int i = 0; i < 2031 + 5; ++i)
        tiny.print("x");
    const auto cut = tiny.finish();
    ASSERT_EQ(cut.size(), 3u);
    // The buffer is filled exactly here: 2,031 bytes are cut into 1,156 + 875, and the five
    // further prints form the last piece.
    EXPECT_EQ(cut[1].size(), 2031u - 1156u);
    EXPECT_EQ(cut[2].size(), 5u);
}

TEST(SimOutput, DatagramsAreFixedLengthWithLeftoversAfterTheNul)
{
    // Both frames must come from the same writer, because the test is about what its buffer keeps
    // between calls.
    SimDatagramWriter writer;
    const std::string first = writer.frame(std::string(1156, 'A'));
    const std::string second = writer.frame("short\n");
    for (const auto &datagram : {first, second}) {
        // 11 bytes of header, 1,156 of text and a closing NUL make 1,168, whatever the length of
        // the text.
        ASSERT_EQ(datagram.size(), 1168u);
        EXPECT_EQ(datagram.substr(0, 11), std::string("\xFF\xFF\xFF\xFF\x01print\n", 11));
    }
    EXPECT_EQ(first[1167], '\0');
    // The explicit length keeps the NUL in the expected string. The text ends at byte 18, and from
    // there on the bytes of the first frame are still in place.
    EXPECT_EQ(second.substr(11, 7), std::string("short\n\0", 7));
    EXPECT_EQ(second.substr(18, 10), std::string(10, 'A')) << "the old piece shows through";
}

} // namespace
} // namespace vx
