// The Players tab against a full server printed as the engine prints it.
#include "FaithfulServer.h"

#include "SimConsole.h"
#include "fakes/MemoryPreferences.h"
#include "players/PlayerCommands.h"
#include "players/PlayerListController.h"
#include "players/PlayersFakes.h"

#include <cctype>
#include <ostream>

namespace vx {

// Rows show as their fields when a comparison fails.
void PrintTo(const PlayerInst &row, std::ostream *out)
{
    *out << row.identifier << " | " << row.name << " | " << row.guid << " | " << row.ipaddress << " | " << row.team
         << " | " << row.score << " | " << row.ping << " | " << row.rawName;
}

namespace test {
namespace {

// Eighteen players and the democlient. Row 1's name is as long as it is so
// that the server's cut into two datagrams falls between the caret and the
// digit of the colour code after row 10's name.
constexpr const char *kFullServer =
    "players none\n"
    "set sv_maxclients 24\n"
    "player 1 \"^1Biggest ^7Bad ^4Wolf from the Far Northern Woods\" guid=123456789 address=192.0.2.5:28960 "
    "team=2 score=150 ping=48 lastmsg=50 qport=23456\n"
    "player 2 \"Smith, John\" guid=-1284506345 address=198.51.100.23:40000 team=1 score=90 ping=112 qport=-7001\n"
    "player 3 ^3Newcomer guid=555 address=203.0.113.9:65535 ping=CNCT\n"
    "player 4 xX_Sniper_Elite_Xx guid=2147483647 address=10.0.0.4:28960 team=1 score=-20 ping=999\n"
    "player 5 Exactly16Letters guid=-1 address=10.0.0.5:32768 team=2\n"
    "player 6 Viper bot team=1 score=37\n"
    "player 7 ZombieGuy guid=77 address=10.0.0.7:28960 team=3 ping=ZMBI\n"
    "player 8 \"Local Admin\" guid=88 address=loopback team=3\n"
    "player 9 \"^1337 h4x0r\" guid=-99 address=192.0.2.9:28960 team=1 score=12 ping=30\n"
    "player 10 \"a  b   c\" guid=10 address=192.0.2.10:28960 team=2 score=1 ping=60\n"
    "player 11 \"The ^2Quick ^3Brown ^5Fox Jumps\" guid=11 address=192.0.2.11:28960 team=1 score=5 ping=70\n"
    "player 12 ^2Green^7Day guid=12 address=192.0.2.12:28960 team=2 score=7 ping=80\n"
    "player 13 ^5^6Double guid=13 address=192.0.2.13:28960 team=1 score=3 ping=90\n"
    "player 14 Raptor bot team=2\n"
    "player 15 \"(Clan) Member\" guid=15 address=192.0.2.15:28960 team=1\n"
    "player 16 1234567890 guid=16 address=192.0.2.16:28960 team=2\n"
    "player 17 ^4Seventeen guid=17 address=192.0.2.17:28960 team=1\n"
    "player 18 \"^6Last ^7One\" guid=18 address=192.0.2.18:28960 team=2\n";

// `raw` is the name as the server sent it when it has colour codes.
PlayerInst row(std::string id, std::string name, std::string guid, std::string address, std::string team,
               std::string score, std::string ping, std::string raw = {})
{
    // An empty `raw` stands for a name without colour codes, where both forms are the same text.
    // The copy has to be made here: the return below moves `name` away before it reaches `raw`.
    if (raw.empty())
        raw = name;
    return {std::move(id),   std::move(name),  std::move(guid), std::move(address),
            std::move(team), std::move(score), std::move(ping), std::move(raw)};
}

// No server is started in SetUp, because each test starts its own and the first one looks into the
// simulator before the console connects to it.
class PlayersFaithfulTest : public FaithfulServerTest {
protected:
    PlayersFaithfulTest() { tabs.selected = MainTab::Players; }

    MemoryPreferences prefs;
    FakePlayerTable table;
    // The order of these members matters: the list is built on the table and the preferences, and
    // the commands are built on the list, so each must be declared after what it refers to.
    PlayerListController list{server, table, scheduler, prefs, [] { return true; }};
    PlayerCommands commands{server, table, alerts, list};
};

TEST_F(PlayersFaithfulTest, FullServerParsesToTheRightRows)
{
    startServer(kFullServer);
    // The fixture does what it says: two datagrams, cut inside a colour code.
    std::vector<std::string> pieces;
    // Runs the command directly on a copy of the state, since `inspect` lends it as const, and
    // keeps the pieces of output that the network would carry as datagrams.
    sim->server().inspect([&](const SimState &state) {
        SimState copy = state;
        SimOutput out;
        SimConsole(copy).execute("teamstatus", out);
        pieces = out.finish();
    });
    // These checks guard the test itself. Row 10's name ends with "^7", and the cut has to leave
    // "^" at the end of the first piece and "7" at the start of the second. Changing the length of
    // anything printed before that point moves the cut, and the test would then pass without
    // trying a split colour code.
    ASSERT_EQ(pieces.size(), 2u);
    ASSERT_EQ(pieces[0].back(), '^');
    // The cast is needed because `isdigit` is undefined for a negative `char`, which a byte above
    // 127 can be.
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(pieces[1].front())));

    connect();
    ASSERT_TRUE(server.isConnected());
    list.updatePlayerList();

    // A colour code is a caret and one digit, so "^1337 h4x0r" loses "^1" and leaves "337 h4x0r",
    // while "^5^6Double" loses two codes. Runs of blanks shrink to one in both forms of the name,
    // as row 10 shows. The bots have guid 0 and address "unknown", and a player whose script line
    // gives no team or score is expected with "0" for each.
    const std::vector<PlayerInst> expected{
        row("1", "Biggest Bad Wolf from the Far Northern Woods", "123456789", "192.0.2.5:28960", "2", "150", "48",
            "^1Biggest ^7Bad ^4Wolf from the Far Northern Woods"),
        row("2", "Smith, John", "-1284506345", "198.51.100.23:40000", "1", "90", "112"),
        row("3", "Newcomer", "555", "203.0.113.9:65535", "0", "0", "CNCT", "^3Newcomer"),
        row("4", "xX_Sniper_Elite_Xx", "2147483647", "10.0.0.4:28960", "1", "-20", "999"),
        row("5", "Exactly16Letters", "-1", "10.0.0.5:32768", "2", "0", "0"),
        row("6", "Viper", "0", "unknown", "1", "37", "0"),
        row("7", "ZombieGuy", "77", "10.0.0.7:28960", "3", "0", "ZMBI"),
        row("8", "Local Admin", "88", "loopback", "3", "0", "0"),
        row("9", "337 h4x0r", "-99", "192.0.2.9:28960", "1", "12", "30", "^1337 h4x0r"),
        row("10", "a b c", "10", "192.0.2.10:28960", "2", "1", "60"),
        row("11", "The Quick Brown Fox Jumps", "11", "192.0.2.11:28960", "1", "5", "70",
            "The ^2Quick ^3Brown ^5Fox Jumps"),
        row("12", "GreenDay", "12", "192.0.2.12:28960", "2", "7", "80", "^2Green^7Day"),
        row("13", "Double", "13", "192.0.2.13:28960", "1", "3", "90", "^5^6Double"),
        row("14", "Raptor", "0", "unknown", "2", "0", "0"),
        row("15", "(Clan) Member", "15", "192.0.2.15:28960", "1", "0", "0"),
        row("16", "1234567890", "16", "192.0.2.16:28960", "2", "0", "0"),
        row("17", "Seventeen", "17", "192.0.2.17:28960", "1", "0", "0", "^4Seventeen"),
        row("18", "Last One", "18", "192.0.2.18:28960", "2", "0", "0", "^6Last ^7One"),
    };
    // This has to be fatal: with fewer rows than expected, the loop below would index past the end
    // of the table.
    ASSERT_EQ(table.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(table.rows[i], expected[i]) << "row " << i << ": " << table.rows[i].name;
    EXPECT_EQ(transcript().back(), "teamstatus");
    expectNothingDropped();
}

// What an administrator does in one go: connect, kick three players, and
// the rotation builder's two sets, each sent as soon as the last returned.
TEST_F(PlayersFaithfulTest, NormalUseNeverTripsTheRequestSpacing)
{
    startServer(kFullServer);
    connect();
    ASSERT_TRUE(server.isConnected());
    // Counted after connecting, so that `transcriptAfter` leaves out the handshake's own requests.
    const std::size_t handshake = transcript().size();
    list.updatePlayerList();
    // Rows are picked by their plain names. These three sit in slots 2, 6 and 8, the numbers that
    // the kick request must carry.
    table.selectByName({"Smith, John", "Viper", "Local Admin"});
    commands.kickPlayerButtonPressed();
    // Moves the test's scheduler past the delay that follows a kick. The second "teamstatus" in
    // the transcript comes from the refresh this releases, and without it the table would still
    // list the kicked players.
    scheduler.advance(PlayerCommands::kKickRefreshDelay);
    const std::string rotation = "gametype tdm map mp_array gametype dom map mp_cracked gametype sd map mp_havoc";
    const std::string current = "gametype dom map mp_cracked gametype sd map mp_havoc";
    EXPECT_TRUE(server.setDvar("sv_mapRotation", rotation).ok());
    EXPECT_TRUE(server.setDvar("sv_mapRotationCurrent", current).ok());

    EXPECT_EQ(transcript().front(), "dvardump");
    // Comparing the whole list also proves that no request was dropped or repeated, since a drop
    // would appear as a "#dropped rate-limit" entry of its own. The three kicks travel as one
    // request joined by semicolons, so they meet the request spacing once rather than three times.
    EXPECT_EQ(transcriptAfter(handshake),
              (Strings{"teamstatus", "clientkick 2;clientkick 6;clientkick 8", "teamstatus",
                       "setadmindvar sv_mapRotation \"" + rotation + "\"",
                       "setadmindvar sv_mapRotationCurrent \"" + current + "\""}));
    expectNothingDropped();
    EXPECT_TRUE(alerts.shown.empty());
    // Eighteen players less the three kicked.
    EXPECT_EQ(table.rows.size(), 15u);
    sim->server().inspect([&](const SimState &state) {
        // The counts are unsigned and cannot cancel out, so a sum of 0 means that each of the
        // three slots is empty.
        EXPECT_EQ(state.players().count(2) + state.players().count(6) + state.players().count(8), 0u);
        EXPECT_EQ(state.value("sv_mapRotation"), rotation);
        EXPECT_EQ(state.value("sv_mapRotationCurrent"), current);
    });
}

} // namespace
} // namespace test
} // namespace vx
