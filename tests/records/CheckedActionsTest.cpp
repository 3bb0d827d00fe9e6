// Kicks and bans that act only on the player chosen, their reasons, the
// records they leave, and the console bans kept on every refresh.
#include "RecordsRig.h"
#include "records/CheckedPlayerActions.h"
#include "records/ConsoleBanKeeper.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using Kind = PlayerActionKind;

class CheckedActionsTest : public ::testing::Test, protected RecordsRig {
protected:
    CheckedActionsTest()
    {
        server.clients = {{3, {"1111", "Bob", "198.51.100.3:28960"}}, {5, {"2222", "Ann", "198.51.100.5:28960"}}};
        list.updatePlayerList();
        settle();
        skip = server.commands.size();
    }

    Strings sent()
    {
        settle();
        return server.sentAfter(skip);
    }
    std::vector<ActionRecord> actions()
    {
        settle();
        return store->actions({});
    }

    CheckedPlayerActions checked{context()};
    ConsoleBanKeeper keeper{context(), 0s};
    std::size_t skip = 0;
};

TEST_F(CheckedActionsTest, AnUnchangedSlotGetsTheCommandWithItsReason)
{
    table.selectByName({"Bob"});
    checked.actOnSelection(Kind::Kick, {"camping \"again\"; quit", {}});
    EXPECT_EQ(sent(), (Strings{"teamstatus", "clientkick 3 \"camping 'again'; quit\""}));
    EXPECT_TRUE(alerts.shown.empty());

    const auto recorded = actions();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (ActionRecord{recorded[0].id, 1000, "ann", "192.0.2.1:28960", "kick", "1111", "Bob",
                                         "camping \"again\"; quit", 0, "3:Bob EXE_PLAYERKICKED"}));

    // He has gone by the refresh: nothing more is said.
    scheduler.advance(5s);
    EXPECT_EQ(sent().back(), "teamstatus");
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_FALSE(checked.hasPendingCheck());
}

// The records keep the name as the server sent it, colour codes and all,
// beside the plain one the list shows.
TEST_F(CheckedActionsTest, ARefreshRecordsTheRawNameBesideThePlainOne)
{
    PlayerInst row;
    row.identifier = "7";
    row.guid = "7777";
    row.name = "Zed";
    row.rawName = "^1Z^7ed";
    row.ipaddress = "198.51.100.7:28960";
    keeper.refreshed({row});
    settle();
    const auto found = store->searchPlayers("7777");
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].names.size(), 1u);
    EXPECT_EQ(found[0].names[0].raw, "^1Z^7ed");
    EXPECT_EQ(found[0].names[0].plain, "Zed");
}

TEST_F(CheckedActionsTest, NoReasonSendsNone)
{
    table.selectByName({"Bob", "Ann"});
    checked.actOnSelection(Kind::Ban, {});
    EXPECT_EQ(sent(), (Strings{"teamstatus", "banclient 3", "banclient 5"}));
}

// Between the choice and the command the slot changed hands or emptied:
// nothing goes to it, and the alert says who holds it now.
TEST_F(CheckedActionsTest, ASlotThatChangedHandsGetsNothing)
{
    table.selectByName({"Bob", "Ann"});
    server.clients[3] = {"9999", "Eve"};
    server.clients.erase(5);
    checked.actOnSelection(Kind::Kick, {"spam", {}});
    EXPECT_EQ(sent(), Strings{"teamstatus"});
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Player Changed");
    EXPECT_EQ(alerts.shown[0].text, "The 'clientkick' command was not sent to these slots, because the player chosen "
                                    "has left them:\n  Slot 3 (Bob): Eve (GUID 9999) holds it now"
                                    "\n  Slot 5 (Ann): nobody holds it now");
    EXPECT_TRUE(actions().empty());
    EXPECT_FALSE(checked.hasPendingCheck());
    scheduler.advance(5s);
    EXPECT_EQ(sent(), (Strings{"teamstatus", "teamstatus"}));
}

// The same name under another GUID, or the same GUID under another name, is
// someone else as far as the command goes.
TEST_F(CheckedActionsTest, NameAndGuidMustBothMatch)
{
    table.selectByName({"Bob", "Ann"});
    server.clients[3].guid = "1112";
    server.clients[5].name = "Anna";
    checked.actOnSelection(Kind::TempBan, {"", 600});
    EXPECT_EQ(sent(), Strings{"teamstatus"});
    ASSERT_EQ(alerts.shown.size(), 1u);
}

TEST_F(CheckedActionsTest, APlayerStillListedIsOfferedTheCommandAgain)
{
    server.playersStay = true;
    table.selectByName({"Bob"});
    checked.actOnSelection(Kind::Kick, {"afk", {}});
    alerts.answers = {true, false};
    scheduler.advance(5s);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Player Still Present");
    EXPECT_EQ(alerts.shown[0].text,
              "These players are still on the server after the 'clientkick' command:\n  Bob (slot 3)\n"
              "Send the command again?");
    EXPECT_EQ(alerts.shown[0].button, "Send Again");
    // Sent again, checked again; the next refresh asks once more and is told no.
    EXPECT_EQ(sent(),
              (Strings{"teamstatus", "clientkick 3 \"afk\"", "teamstatus", "teamstatus", "clientkick 3 \"afk\""}));
    scheduler.advance(5s);
    EXPECT_EQ(alerts.shown.size(), 2u);
    scheduler.advance(60s);
    EXPECT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(actions().size(), 2u);
}

TEST_F(CheckedActionsTest, ACheckLongAfterTheCommandIsDropped)
{
    server.playersStay = true;
    table.selectByName({"Bob"});
    checked.actOnSelection(Kind::Kick, {});
    now += CheckedPlayerActions::kCheckLifetimeSeconds + 1;
    scheduler.advance(5s);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(CheckedActionsTest, RefusalsAreReportedAndRecordedAsFailures)
{
    table.selectByName({"Bob", "Ann"});
    server.replies["banclient 5 \"x\""] = {RConResultSuccess, "This GUID (2222) is already banned\n"};
    checked.actOnSelection(Kind::Ban, {"x", {}});
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text, "The following player(s) failed to process the 'banclient' command: "
                                    "\n  Ann (This GUID (2222) is already banned)");
    EXPECT_EQ(actions().at(0).result, "failed: This GUID (2222) is already banned");
    settle();
    const auto bans = store->activeBans("", now);
    ASSERT_EQ(bans.size(), 1u);
    EXPECT_EQ(bans[0].guid, "1111");
}

TEST_F(CheckedActionsTest, TemporaryBansLongerThanTheServersAreKeptByTheConsole)
{
    table.selectByName({"Bob"});
    checked.actOnSelection(Kind::TempBan, {"spawn camping", 86400});
    EXPECT_EQ(sent(), (Strings{"teamstatus", "tempbanclient 3 \"spawn camping\""}));
    settle();
    auto bans = store->activeBans("192.0.2.1:28960", now);
    ASSERT_EQ(bans.size(), 1u);
    EXPECT_EQ(bans[0].guid, "1111");
    EXPECT_EQ(bans[0].reason, "spawn camping");
    EXPECT_EQ(bans[0].setBy, "ann");
    EXPECT_EQ(bans[0].expiresAt, std::optional<RecordTime>(1000 + 86400));
    EXPECT_EQ(bans[0].scope, BanScope::ThisServer);
    EXPECT_EQ(actions().at(0).durationSeconds, 86400);
    EXPECT_EQ(actions().at(0).scope, "this server");

    // Within the server's own the server keeps it alone, and a shorter one
    // asked for lasts the server's time, as the record says.
    scheduler.advance(1s);
    server.dvars["sv_kickBanTime"] = "900";
    table.selectByName({"Ann"});
    checked.actOnSelection(Kind::TempBan, {"", 300});
    settle();
    EXPECT_EQ(store->activeBans("", now).size(), 1u);
    EXPECT_EQ(actions().at(0).durationSeconds, 900);
    EXPECT_EQ(actions().at(0).scope, "") << "no ban of the console's";
    // The other servers know nothing of a ban for every server: the
    // console keeps even a short one.
    server.clients[9] = {"4444", "Di"};
    list.updatePlayerList();
    table.selectByName({"Di"});
    checked.actOnSelection(Kind::TempBan, {"", 300, BanScope::EveryServer});
    settle();
    EXPECT_EQ(store->activeBans("192.0.2.9:28960", now).at(0).expiresAt, std::optional<RecordTime>(now + 300));
    store->liftBan(store->activeBans("192.0.2.9:28960", now).at(0).id, "ann", now);

    // A ban is for good; one for every server holds on any other too.
    server.clients[8] = {"3333", "Cy"};
    list.updatePlayerList();
    table.selectByName({"Cy"});
    checked.actOnSelection(Kind::Ban, {"aimbot", {}, BanScope::EveryServer});
    settle();
    bans = store->activeBans("", now);
    ASSERT_EQ(bans.size(), 2u);
    EXPECT_EQ(bans[1].guid, "3333");
    EXPECT_FALSE(bans[1].expiresAt);
    EXPECT_EQ(store->activeBans("192.0.2.9:28960", now), std::vector<ConsoleBan>{bans[1]});
    EXPECT_EQ(actions().at(0).scope, "every server");
}

// Bans set on another server: one for every server holds here too, one for
// that server does not.
TEST_F(CheckedActionsTest, TheConnectedServerKeepsOffWhomABanForEveryServerNames)
{
    ConsoleBan everywhere{0, "192.0.2.9:28960", "2222", "Ann", "wallhack", "dan", 900, {}, {}, {},
                          BanScope::EveryServer};
    ConsoleBan there{0, "192.0.2.9:28960", "1111", "Bob", "spam", "dan", 900, {}, {}, {}};
    ASSERT_TRUE(store->addBan(everywhere).ok);
    ASSERT_TRUE(store->addBan(there).ok);
    list.updatePlayerList();
    EXPECT_EQ(sent(), (Strings{"teamstatus", "clientkick 5 \"wallhack\""}));
    const auto last = actions().at(0);
    EXPECT_EQ(last.what, "enforce");
    EXPECT_EQ(last.server, kServerName);
    EXPECT_EQ(last.scope, "every server");
}

TEST_F(CheckedActionsTest, TheConsoleKicksAPlayerItBannedWhenHeComesBack)
{
    table.selectByName({"Bob"});
    checked.actOnSelection(Kind::TempBan, {"spawn camping", 7200});
    scheduler.advance(1s);
    const auto before = server.commands.size();

    // Back in another slot half an hour later: kicked at the first refresh.
    now += 1800;
    server.clients[6] = {"1111", "B0b", "203.0.113.7:28960"};
    list.updatePlayerList();
    settle();
    EXPECT_EQ(server.sentAfter(before), (Strings{"teamstatus", "clientkick 6 \"spawn camping\""}));
    const auto last = actions().at(0);
    EXPECT_EQ(last.what, "enforce");
    EXPECT_EQ(last.name, "B0b");
    EXPECT_EQ(last.reason, "spawn camping");
    EXPECT_EQ(last.durationSeconds, 7200 - 1800);
    // His new name and address are on record.
    settle();
    const auto found = store->searchPlayers("1111");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].names.size(), 2u);
    EXPECT_EQ(found[0].addresses.front(), "203.0.113.7:28960");

    // After the ban has run out he may play; the ban is lifted on its own.
    now += 7200;
    server.clients[6] = {"1111", "B0b", "203.0.113.7:28960"};
    const auto later = server.commands.size();
    list.updatePlayerList();
    settle();
    EXPECT_EQ(server.sentAfter(later), Strings{"teamstatus"});
    EXPECT_EQ(actions().at(0).what, "expire");
    settle();
    EXPECT_TRUE(store->activeBans("", now).empty());
}

// With another tab shown the list is not read for the Players tab; while
// this server has console bans it is read for them, one interval after the
// last read.
TEST_F(CheckedActionsTest, BansAreKeptWhicheverTabIsShown)
{
    keeper.setRecords(nullptr); // one keeper, as in the window
    ConsoleBanKeeper watching{context(), 30s};
    playersTabShown = false;
    scheduler.advance(30s);
    EXPECT_TRUE(sent().empty()) << "no bans here: nothing to watch for";

    ConsoleBan ban{0, kServerName, "2222", "Ann", "wallhack", "dan", now, now + 86400, {}, {}};
    ASSERT_TRUE(store->addBan(ban).ok);
    scheduler.advance(29s);
    EXPECT_TRUE(sent().empty());
    scheduler.advance(1s);
    EXPECT_EQ(sent(), (Strings{"teamstatus", "clientkick 5 \"wallhack\""}));
    EXPECT_EQ(actions().at(0).what, "enforce");
}

TEST_F(CheckedActionsTest, ALiftedBanIsNoLongerEnforced)
{
    table.selectByName({"Bob"});
    checked.actOnSelection(Kind::Ban, {"", {}});
    settle();
    const auto bans = store->activeBans("", now);
    ASSERT_EQ(bans.size(), 1u);
    keeper.liftBan(bans[0]);
    EXPECT_EQ(actions().at(0).what, "lift");

    server.clients[3] = {"1111", "Bob"};
    const auto before = server.commands.size();
    list.updatePlayerList();
    settle();
    EXPECT_EQ(server.sentAfter(before), Strings{"teamstatus"});
}

// Another server's bans are not this one's; bots are never recorded.
TEST_F(CheckedActionsTest, BansBelongToTheirServer)
{
    ConsoleBan elsewhere{0, "192.0.2.9:28960", "2222", "Ann", "", "dan", now, {}, {}, {}};
    ASSERT_TRUE(store->addBan(elsewhere).ok);
    server.clients[9] = {"0", "Raptor", "unknown"};
    const auto before = server.commands.size();
    list.updatePlayerList();
    settle();
    EXPECT_EQ(server.sentAfter(before), Strings{"teamstatus"});
    settle();
    EXPECT_TRUE(store->searchPlayers("Raptor").empty());
    settle();
    EXPECT_EQ(store->searchPlayers("Ann").size(), 1u);
}

TEST_F(CheckedActionsTest, WithoutRecordsTheActionsStillWork)
{
    checked.setRecords(nullptr);
    keeper.setRecords(nullptr);
    table.selectByName({"Bob"});
    checked.actOnSelection(Kind::TempBan, {"bye", 86400});
    EXPECT_EQ(sent(), (Strings{"teamstatus", "tempbanclient 3 \"bye\""}));
    EXPECT_TRUE(actions().empty());
}

TEST_F(CheckedActionsTest, NothingChosenSendsNothingAndStillRefreshes)
{
    checked.actOnSelection(Kind::Kick, {"x", {}});
    EXPECT_TRUE(sent().empty());
    scheduler.advance(5s);
    EXPECT_EQ(sent(), Strings{"teamstatus"});
}

TEST_F(CheckedActionsTest, AFailedLookSendsNothing)
{
    table.selectByName({"Bob"});
    server.connected = false;
    checked.actOnSelection(Kind::Kick, {"x", {}});
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text,
              "The player list could not be read again, so 'clientkick' was sent to nobody: Not connected to a game "
              "server.");
}

} // namespace
} // namespace vx::test
