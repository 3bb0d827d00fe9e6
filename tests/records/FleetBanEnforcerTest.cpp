// The console's bans on servers no window is connected to: what one read of
// a server saw is checked against the bans that hold there, and the banned
// are kicked through that server's own connection.
#include "RecordsRig.h"
#include "fakes/FakeServer.h"
#include "players/TeamStatus.h"
#include "records/FleetBanEnforcer.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Strings = std::vector<std::string>;

constexpr const char *kHome = "192.0.2.1:28960";  // where the bans were set
constexpr const char *kOther = "192.0.2.9:28960"; // a server only the overview reads

struct Row {
    int slot;
    std::string guid;
    std::string name;
};

// "teamstatus" as the engine prints it, the democlient in slot 0.
std::string teamstatus(const std::vector<Row> &rows)
{
    std::string text = "map: mp_nuked\nnum score ping guid       name            team lastmsg address               "
                       "qport  rate\n--- ----- ---- ---------- --------------- ---- ------- --------------------- "
                       "------ -----\n  0     0    0      0 democlient^7               0       0 unknown           "
                       "      1773  5000\n";
    for (const Row &row : rows)
        text += "  " + std::to_string(row.slot) + "     0   50 " + row.guid + " " + row.name + "^7  1  0 " +
                (row.guid == "0" ? "unknown" : "198.51.100." + std::to_string(row.slot) + ":28960") + " 1234 25000\n";
    return text + "\n";
}

class FleetBanEnforcerTest : public ::testing::Test, protected RecordsRig {
protected:
    void ban(const std::string &guid, BanScope scope, const std::string &on = kHome)
    {
        ConsoleBan b{0, on, guid, "P" + guid, "cheat " + guid, "ann", 100, {}, {}, {}, scope};
        ASSERT_TRUE(store->addBan(b).ok);
    }
    // One read of kOther saw `rows`; the server still lists `now` when the
    // slots are checked.
    std::vector<ActionRecord> enforceOnOther(const std::vector<Row> &rows, const std::vector<Row> &now)
    {
        other.replyFor["teamstatus"] = {RConResultSuccess, teamstatus(now)};
        std::vector<ActionRecord> recorded;
        bool done = false;
        enforcer.enforce(kOther, parseTeamStatus(teamstatus(rows)), other, [&](const std::vector<ActionRecord> &r) {
            recorded = r;
            done = true;
        });
        settle();
        EXPECT_TRUE(done);
        EXPECT_FALSE(enforcer.busy(kOther));
        return recorded;
    }

    FakeServer other;
    FleetBanEnforcer enforcer{*records, "ann", [this] { return now; }};
};

TEST_F(FleetBanEnforcerTest, ABanForEveryServerIsEnforcedOnAnotherServerAndRecordedThere)
{
    ban("1111", BanScope::EveryServer);
    ban("2222", BanScope::ThisServer);
    ban("3333", BanScope::ThisServer, kOther);
    const std::vector<Row> rows{{3, "1111", "Bob"}, {4, "2222", "Ann"}, {5, "3333", "Cy"}, {6, "4444", "Di"}};
    other.replyFor["clientkick 3 \"cheat 1111\""] = {RConResultSuccess, "3:Bob cheat 1111\n"};

    const auto recorded = enforceOnOther(rows, rows);
    // Ann's ban holds on the server it was set on only.
    EXPECT_EQ(other.sent, (Strings{"teamstatus", "clientkick 3 \"cheat 1111\"", "clientkick 5 \"cheat 3333\""}));
    ASSERT_EQ(recorded.size(), 2u);
    const auto kept = store->actions({});
    ASSERT_EQ(kept.size(), 2u);
    for (const ActionRecord &a : kept) {
        EXPECT_EQ(a.server, kOther);
        EXPECT_EQ(a.what, "enforce");
        EXPECT_EQ(a.login, "ann");
    }
    const ActionRecord &bob = kept[0].guid == "1111" ? kept[0] : kept[1];
    EXPECT_EQ(bob.reason, "cheat 1111");
    EXPECT_EQ(bob.result, "3:Bob cheat 1111");
    EXPECT_EQ(bob.scope, "every server");
}

// Nobody whom no ban can name is kicked, even by a ban on GUID 0; nor a
// player whose slot someone else took between the read and the kick.
TEST_F(FleetBanEnforcerTest, BotsTheDemoclientAndChangedSlotsAreLeftAlone)
{
    ban("0", BanScope::EveryServer);
    ban("1111", BanScope::EveryServer);
    std::vector<PlayerInst> seen = parseTeamStatus(teamstatus({{2, "0", "bot0"}}));
    PlayerInst demo;
    demo.identifier = "0";
    demo.guid = "0";
    demo.name = "democlient";
    seen.push_back(demo);
    bool done = false;
    enforcer.enforce(kOther, seen, other, [&](const std::vector<ActionRecord> &r) { done = r.empty(); });
    settle();
    EXPECT_TRUE(done);
    EXPECT_TRUE(other.sent.empty()) << "nothing to check, nothing sent";

    const auto recorded = enforceOnOther({{3, "1111", "Bob"}}, {{3, "5555", "Eve"}});
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(other.sent, Strings{"teamstatus"});
    EXPECT_TRUE(store->actions({}).empty());
}

// A round for a server waits for its kicks; the next read's round for the
// same server starts only after it.
TEST_F(FleetBanEnforcerTest, OneRoundAtATimePerServer)
{
    ban("1111", BanScope::EveryServer);
    const std::vector<Row> rows{{3, "1111", "Bob"}};
    other.replyFor["teamstatus"] = {RConResultSuccess, teamstatus(rows)};
    other.holdBackground = true;
    enforcer.enforce(kOther, parseTeamStatus(teamstatus(rows)), other);
    settle();
    EXPECT_TRUE(enforcer.busy(kOther));
    enforcer.enforce(kOther, parseTeamStatus(teamstatus(rows)), other);
    settle();
    while (other.releaseBackground())
        settle();
    EXPECT_FALSE(enforcer.busy(kOther));
    EXPECT_EQ(other.count("teamstatus"), 1u);
    EXPECT_EQ(store->actions({}).size(), 1u);
}

} // namespace
} // namespace vx::test
