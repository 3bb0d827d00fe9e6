/*
 * Runs ConnectionController against a fake view and a fake server link, with a real
 * SavedServerStore writing to a folder from TempPaths. A test fills the fake view's fields, calls
 * the controller as a button press would, then checks the view's last values or the shared Log,
 * where view, link and registered steps write in call order. The first tests cover connecting,
 * disconnecting, the guard and the status line. The later ones cover the saved server list, its
 * file, and passwords that a keyring delivers late.
 */
#include "servers/ConnectionAreaView.h"
#include "servers/ConnectionController.h"
#include "connection/ServerLink.h"
#include "servers/SavedServerStore.h"
#include "platform/FileWriter.h"
#include "connection/ConnectionParticipants.h"
#include "connection/ConnectionViews.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakePasswordVault.h"
#include "fakes/FileText.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

#include <ctime>

namespace vx {
namespace {

// Holds the last text the controller set. Tests also write text directly to stand for typing,
// which tells the controller nothing by itself.
struct FakePasswordField final : PasswordFieldView {
    void setText(const std::string &t) override { text = t; }
    std::string text;
};

// Records what the controller does, in order, in one shared log.
struct Log {
    std::vector<std::string> events;
    void add(std::string e) { events.push_back(std::move(e)); }
};

// The getters return plain fields that a test fills in beforehand, and the setters keep the last
// value. Status texts, redraws and busy changes also go to the log, because their place among the
// other events matters.
struct FakeArea final : ConnectionAreaView {
    explicit FakeArea(Log &log) : log(log) {}
    std::string labelText() const override { return label; }
    std::string hostText() const override { return host; }
    std::string portText() const override { return port; }
    std::string passwordText() const override { return password; }
    void setConnectEnabled(bool e) override { connectEnabled = e; }
    void setDisconnectEnabled(bool e) override { disconnectEnabled = e; }
    void setSaveEnabled(bool e) override { saveEnabled = e; }
    void setStatusText(const std::string &t) override
    {
        status = t;
        log.add("status " + t);
    }
    void setWebPageButtonVisible(bool v) override { webButtonVisible = v; }
    void showSavedServers(const SavedServerList &s) override { shown = s; }
    std::vector<std::string> selectedSavedServers() const override { return selected; }
    // Writes the same string that savedPasswordField() exposes, so a password shown on selection
    // and a new one from the server can be checked in one place.
    void showSavedPassword(const std::string &p) override { savedPassword.text = p; }
    // Stands for the view selecting the row: the label becomes the whole selection and the entry
    // itself is ignored.
    void showSavedServer(const std::string &l, const SavedServer &) override { selected = {l}; }
    // Logs the state of Connect at the moment of drawing, since the final value of connectEnabled
    // could not show that the button was off during the attempt.
    void processPendingEvents() override { log.add(std::string("drawn, connect ") + (connectEnabled ? "on" : "off")); }
    void setBusy(bool b) override { log.add(b ? "busy" : "idle"); }
    void openWebPage(const std::string &a) override { opened.push_back(a); }
    PasswordFieldView *passwordField() override { return &typedPassword; }
    PasswordFieldView *savedPasswordField() override { return &savedPassword; }

    Log &log;
    std::string label, host, port, password, status;
    // These start as true so that a test expecting false proves the controller really called the
    // setter.
    bool connectEnabled = true, disconnectEnabled = true, saveEnabled = true, webButtonVisible = true;
    SavedServerList shown;
    std::vector<std::string> selected;
    std::vector<std::string> opened;
    FakePasswordField typedPassword, savedPassword;
};

// Completes a connection at once, inside connectToHost(), with answers deciding the outcome. Tests
// can set its fields directly.
struct FakeServer final : ServerLink {
    explicit FakeServer(Log &log) : log(log) {}
    void connectToHost(const std::string &h, const std::string &p, const std::string &pw) override
    {
        // The password follows a space, so an empty one leaves the event ending in a space, as in
        // "connect hb:2 ".
        log.add("connect " + h + ":" + p + " " + pw);
        // A failed attempt also clears an earlier connection, because the flag is overwritten
        // either way.
        connected = answers;
    }
    bool isConnected() const override { return connected; }
    bool isRanked() const override { return ranked; }
    void disconnect() override
    {
        log.add("disconnect");
        connected = false;
    }
    ConnectionParticipants &participants() override { return registered; }
    Observers<const std::string &> &passwordChanges() override { return passwords; }
    std::optional<std::chrono::system_clock::time_point> notAnsweringSince() const override { return silentSince; }
    Observers<> &answeringChanges() override { return answering; }
    void setSilentSince(std::optional<std::chrono::system_clock::time_point> since)
    {
        // The value is stored before the observers are told, so one that calls notAnsweringSince()
        // during the notification reads the new state. They are told even when the value is the
        // same as before.
        silentSince = since;
        answering.notify();
    }

    Log &log;
    bool answers = true, connected = false, ranked = false;
    ConnectionParticipants registered;
    Observers<const std::string &> passwords;
    std::optional<std::chrono::system_clock::time_point> silentSince;
    Observers<> answering;
};

// Builds the controller with its fakes and registers nine logging steps. The constructor body runs
// after all members exist, so the defaults and steps are added once the controller is already
// built, and it has to look them up when it needs them.
class ConnectionControllerTest : public ::testing::Test {
protected:
    ConnectionControllerTest()
    {
        prefs.registerDefaults({{SavedServerStore::kPassPhraseKey, std::string(SavedServerStore::kDefaultPassPhrase)},
                                {ConnectionController::kWebPageKey, std::string()}});
        registerLoggingSteps();
    }

    // The other subsystems' steps, registered in the order the program uses.
    void registerLoggingSteps()
    {
        using Phase = std::function<void()> FunctionParticipant::*;
        // Each row names a step and the FunctionParticipant member it fills: four run before
        // connecting, three after a successful connection and two on disconnecting.
        const std::pair<const char *, Phase> steps[] = {
            {"loadMapList", &FunctionParticipant::before},          {"loadMessageRotation", &FunctionParticipant::before},
            {"loadPlaylists", &FunctionParticipant::before},        {"loadMapRotation", &FunctionParticipant::before},
            {"updatePlayerList", &FunctionParticipant::after},      {"updateMapList", &FunctionParticipant::after},
            {"autoupdateMapsChanged", &FunctionParticipant::after}, {"stopMapTimer", &FunctionParticipant::disconnect},
            {"stopRotation", &FunctionParticipant::disconnect}};
        for (const auto &[name, phase] : steps) {
            // One participant per step, held by pointer so that its address stays the same when
            // the vector grows. The lambda copies the name because it runs long after this loop.
            participants.push_back(std::make_unique<FunctionParticipant>());
            (*participants.back()).*phase = [this, name = name] { log.add(name); };
            server.registered.add(*participants.back());
        }
    }

    // A disconnect guard that logs "asked" and answers in turn.
    void guardAnswering(std::vector<bool> answers)
    {
        // The lambda owns its answers and uses them up from the front, hence mutable. Give at
        // least as many answers as the guard will be asked for, since front() on an empty vector
        // is undefined.
        controller.setDisconnectGuard([this, answers = std::move(answers)]() mutable {
            log.add("asked");
            const bool answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    }

    // The field the controller shows a new password in, if any.
    PasswordFieldView *fieldShowingNewPassword()
    {
        // Both fields are emptied first, so text left from an earlier step cannot be taken for the
        // new password. Whatever a test had put there is lost.
        area.typedPassword.text.clear();
        area.savedPassword.text.clear();
        server.passwords.notify("n3w");
        if (area.typedPassword.text == "n3w")
            return &area.typedPassword;
        return area.savedPassword.text == "n3w" ? &area.savedPassword : nullptr;
    }

    // The order of these members matters: log comes before the two fakes that refer to it, and the
    // store and controller come after everything they are built from. Destruction runs the other
    // way, so the controller goes first.
    test::TempPaths paths;
    test::MemoryPreferences prefs;
    Log log;
    FakeArea area{log};
    FakeServer server{log};
    std::vector<std::unique_ptr<FunctionParticipant>> participants;
    AtomicFileWriter writer;
    test::FakeAlerts alerts;
    SavedServerStore store{paths.dataFolder() / SavedServerStore::kFileName, prefs, "tester", writer, alerts};
    ConnectionController controller{area, server, store, prefs};
};

TEST_F(ConnectionControllerTest, ConnectReloadsDrawsThenHandshakesThenRefreshes)
{
    area.host = "127.0.0.1", area.port = "28960", area.password = "pw";
    controller.connectButtonPressed();
    // The whole order is compared, 13 events in all. The status and the disabled button are drawn
    // before the link is asked to connect, and the last three steps wait until the connection is
    // known to have succeeded.
    EXPECT_EQ(log.events, (std::vector<std::string>{
                              "loadMapList", "loadMessageRotation", "loadPlaylists", "loadMapRotation",
                              "status Connecting to QuickConnect...", "drawn, connect off", "busy",
                              "connect 127.0.0.1:28960 pw", "idle", "status Connected to QuickConnect (Unranked)",
                              "updatePlayerList", "updateMapList", "autoupdateMapsChanged"}));
    EXPECT_TRUE(area.connectEnabled);
    // The connection was made from the typed fields, so a changed password belongs in the typed
    // field and not in the saved server's.
    EXPECT_EQ(fieldShowingNewPassword(), &area.typedPassword);
}

TEST_F(ConnectionControllerTest, FailedAttemptStillReloadsAndLeavesConnectEnabled)
{
    server.answers = false;
    area.host = "h", area.port = "1", area.password = "p";
    controller.connectButtonPressed();
    // The loading steps run before the outcome is known, so a failure does not skip them.
    EXPECT_EQ(log.events.front(), "loadMapList");
    // Being the last event, this status also shows that no step ran after the failure.
    EXPECT_EQ(log.events.back(), "status Not connected");
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "updatePlayerList"), 0);
    EXPECT_TRUE(area.connectEnabled);
}

TEST_F(ConnectionControllerTest, RankedServerAndMissingStepsAreFine)
{
    // A second controller on the same fakes, with no guard set, so its disconnect goes ahead
    // without asking.
    ConnectionController bare{area, server, store, prefs};
    server.ranked = true;
    bare.connectToServerWithLabel("Home", "h", "1", "p");
    EXPECT_EQ(area.status, "Connected to Home (Ranked)");
    bare.disconnectButtonPressed();
    EXPECT_EQ(area.status, "Not connected");
}

// The status line stops saying "Connected" while the server is silent and
// says it again, with the label, once it answers; a silence outside a
// connection leaves the line to the attempt.
TEST_F(ConnectionControllerTest, StatusLineFollowsWhetherTheServerAnswers)
{
    std::tm noon{};
    noon.tm_year = 126, noon.tm_mon = 11, noon.tm_mday = 19, noon.tm_hour = 12, noon.tm_min = 3, noon.tm_sec = 10;
    // Lets mktime work out daylight saving itself. The fields are read as local time, so the
    // expected text holds in whatever time zone the test runs.
    noon.tm_isdst = -1;
    const auto since = std::chrono::system_clock::from_time_t(std::mktime(&noon));
    EXPECT_EQ(ConnectionController::notAnsweringStatus(since), "Not answering since 12:03:10");

    controller.start();
    // The link is silent but not connected, so the line keeps the text that start() gave it.
    server.setSilentSince(since);
    EXPECT_EQ(area.status, "Not connected");

    controller.connectToServerWithLabel("Home", "h", "1", "p");
    // The same time is set again on purpose: the fake notifies regardless, and this time there is
    // a connection for the silence to apply to.
    server.setSilentSince(since);
    EXPECT_EQ(area.status, "Not answering since 12:03:10");
    // No time means the server answers again. The label comes from the earlier connect call, so
    // the controller has to remember it.
    server.setSilentSince(std::nullopt);
    EXPECT_EQ(area.status, "Connected to Home (Unranked)");
}

TEST_F(ConnectionControllerTest, DisconnectStopsTimerAndRotationThenDisconnects)
{
    // Nothing was connected beforehand, and the steps and the link's disconnect still run. The
    // steps come first, then the status, then the link.
    controller.disconnectButtonPressed();
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"stopMapTimer", "stopRotation", "status Not connected", "disconnect"}));
}

TEST_F(ConnectionControllerTest, DisconnectAsksItsGuardFirst)
{
    guardAnswering({false, true});
    controller.disconnectButtonPressed();
    // A refusal stops everything: no step runs, the status stays and the link is left alone.
    EXPECT_EQ(log.events, (std::vector<std::string>{"asked"}));
    controller.disconnectButtonPressed();
    EXPECT_EQ(log.events, (std::vector<std::string>{"asked", "asked", "stopMapTimer", "stopRotation",
                                                    "status Not connected", "disconnect"}));
}

// Connecting again while connected leaves the present server too; while not
// connected there is nothing to ask about.
TEST_F(ConnectionControllerTest, ConnectWhileConnectedAsksTheGuardFirst)
{
    guardAnswering({false, true});
    area.host = "h", area.port = "1", area.password = "p";
    controller.connectButtonPressed();
    // The first event is a loading step and not "asked", so both prepared answers are still there
    // for the two presses below.
    EXPECT_EQ(log.events.front(), "loadMapList");

    log.events.clear();
    controller.connectButtonPressed();
    EXPECT_EQ(log.events, (std::vector<std::string>{"asked"}));
    EXPECT_TRUE(server.connected);
    controller.connectButtonPressed();
    // Two questions, one refused and one accepted, plus the 13 events of a full connect make 15.
    // That leaves no room for separate disconnect steps when reconnecting.
    EXPECT_EQ(log.events.size(), 15u);
    EXPECT_EQ(log.events[2], "loadMapList");
}

TEST_F(ConnectionControllerTest, EnablingRulesOfConnectAndSave)
{
    struct Case {
        const char *label, *host, *port, *password;
        bool connect, save;
    };
    // Connect needs host, port and password; Save needs a label as well. The first row lacks just
    // the label, and the last three each lack one of the fields both buttons need.
    for (const Case &c : {Case{"", "h", "1", "p", true, false}, Case{"L", "h", "1", "p", true, true},
                          Case{"L", "", "1", "p", false, false}, Case{"L", "h", "", "p", false, false},
                          Case{"L", "h", "1", "", false, false}}) {
        area.label = c.label, area.host = c.host, area.port = c.port, area.password = c.password;
        controller.controlTextDidChange();
        // The joined fields identify the failing row, for example "Lh1" for the one without a
        // password.
        EXPECT_EQ(area.connectEnabled, c.connect) << c.label << c.host << c.port << c.password;
        EXPECT_EQ(area.saveEnabled, c.save) << c.label << c.host << c.port << c.password;
    }
}

TEST_F(ConnectionControllerTest, StartLoadsTheListAndHidesAnEmptyWebPageButton)
{
    // Saved through the store before start(), so the list shown below must have been read from the
    // file.
    ASSERT_TRUE(store.save({{"A", {"h", "1", "p"}}}));
    controller.start();
    EXPECT_EQ(area.shown.size(), 1u);
    EXPECT_EQ(area.status, "Not connected");
    EXPECT_FALSE(area.webButtonVisible);
    EXPECT_FALSE(area.connectEnabled);

    // start() may be called again and reads the preference afresh, which brings the button back.
    prefs.setString(ConnectionController::kWebPageKey, "https://example.org/");
    controller.start();
    EXPECT_TRUE(area.webButtonVisible);
    controller.harbinwellButtonPressed();
    EXPECT_EQ(area.opened, std::vector<std::string>{"https://example.org/"});
}

// The list used to be silently empty until the first save kept the file aside.
TEST_F(ConnectionControllerTest, StartNamesAnUnreadableListFileOnceAndSavingKeepsItAside)
{
    const auto file = paths.dataFolder() / SavedServerStore::kFileName;
    test::writeFileText(file, "not a plist");
    controller.start();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, SavedServerStore::kUnreadableTitle);
    EXPECT_NE(alerts.shown[0].text.find(file.string()), std::string::npos) << alerts.shown[0].text;
    EXPECT_NE(alerts.shown[0].text.find("kept aside, not overwritten"), std::string::npos) << alerts.shown[0].text;
    // Reading must leave the bad file as it was; it is moved aside when a save needs its place.
    EXPECT_EQ(test::readFileText(file), "not a plist");

    ASSERT_TRUE(store.save({{"A", {"h", "1", "p"}}}));
    // Two files: the new list and the one kept aside. The count relies on nothing else being
    // written to this folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(paths.dataFolder()), {}), 2);
    EXPECT_EQ(alerts.shown.size(), 2u); // the kept file's own alert

    // A missing or readable file says nothing.
    alerts.shown.clear();
    controller.start();
    std::filesystem::remove(file);
    controller.start();
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ConnectionControllerTest, SaveReplacesAnEntryOfTheSameLabel)
{
    controller.start();
    area.label = "Home", area.host = "h1", area.port = "1", area.password = "p1";
    controller.saveToServerListButtonPressed();
    // The label stays the same and the host changes, so the second save must replace the entry,
    // giving one entry with "h2" and not two.
    area.host = "h2";
    controller.saveToServerListButtonPressed();
    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.at("Home"), (SavedServer{"h2", "1", "p1"}));
    EXPECT_EQ(area.shown, loaded);
}

TEST_F(ConnectionControllerTest, DeleteRemovesEverySelectedEntry)
{
    ASSERT_TRUE(store.save({{"A", {"h", "1", "p"}}, {"B", {"h", "2", "p"}}, {"C", {"h", "3", "p"}}}));
    controller.start();
    // The selected rows are not neighbours, so B between them has to survive.
    area.selected = {"A", "C"};
    controller.deleteSelectedSavedServers();
    EXPECT_EQ(store.load(), (SavedServerList{{"B", {"h", "2", "p"}}}));
    EXPECT_EQ(area.shown.size(), 1u);
}

TEST_F(ConnectionControllerTest, SavedServerConnectUsesTheLastSelectedRow)
{
    ASSERT_TRUE(store.save({{"A", {"ha", "1", "pa"}}, {"B", {"hb", "2", std::nullopt}}}));
    controller.start();

    // With no row selected the press does nothing, not even the loading steps.
    controller.connectToSavedServerButtonPressed();
    EXPECT_TRUE(std::find(log.events.begin(), log.events.end(), "loadMapList") == log.events.end());

    area.selected = {"A", "B"};
    controller.savedServerDoubleClick();
    // The last selected row, B, is used. It has no password, so an empty one is sent and the event
    // ends in a space.
    EXPECT_NE(std::find(log.events.begin(), log.events.end(), "connect hb:2 "), log.events.end());
    EXPECT_EQ(area.status, "Connected to B (Unranked)");
    // This connection came from the saved list, so a new password shows in the saved server's
    // field.
    EXPECT_EQ(fieldShowingNewPassword(), &area.savedPassword);
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// Connect follows the fields after every attempt, also one to a saved server
// made with the fields empty; Disconnect is enabled only while connected.
TEST_F(ConnectionControllerTest, ConnectFollowsTheFieldsAndDisconnectTheConnection)
{
    ASSERT_TRUE(store.save({{"A", {"ha", "1", "pa"}}}));
    controller.start();
    EXPECT_FALSE(area.connectEnabled);
    EXPECT_FALSE(area.disconnectEnabled);

    area.selected = {"A"};
    controller.connectToSavedServerButtonPressed();
    EXPECT_TRUE(server.isConnected());
    EXPECT_FALSE(area.connectEnabled); // the typed-server fields are still empty
    EXPECT_TRUE(area.disconnectEnabled);

    controller.disconnectButtonPressed();
    EXPECT_FALSE(area.disconnectEnabled);

    server.answers = false;
    area.host = "h", area.port = "1", area.password = "p";
    controller.connectButtonPressed();
    // The attempt failed, but the fields are filled now, so Connect is available for another try.
    EXPECT_TRUE(area.connectEnabled);
    EXPECT_FALSE(area.disconnectEnabled);
}

TEST_F(ConnectionControllerTest, SelectingASavedServerShowsItsPasswordAndTypingThereIsUsed)
{
    ASSERT_TRUE(store.save({{"A", {"ha", "1", "pa"}}, {"B", {"hb", "2", std::nullopt}}}));
    controller.start();
    area.selected = {"A"};
    controller.savedServerSelectionChanged();
    EXPECT_EQ(area.savedPassword.text, "pa");
    // With several rows selected the last one counts, so A's password must disappear and not stay
    // beside B.
    area.selected = {"A", "B"};
    controller.savedServerSelectionChanged();
    EXPECT_EQ(area.savedPassword.text, ""); // B has none
    area.selected = {};
    controller.savedServerSelectionChanged();
    EXPECT_EQ(area.savedPassword.text, "");

    // B's password was lost (another login): typed here, it connects; the file keeps none.
    area.selected = {"B"};
    controller.savedServerSelectionChanged();
    // The fake field does not report edits, so the test passes the typed text to the controller
    // itself.
    controller.savedPasswordDidChange("typed");
    controller.connectToSavedServerButtonPressed();
    EXPECT_NE(std::find(log.events.begin(), log.events.end(), "connect hb:2 typed"), log.events.end());
    EXPECT_EQ(store.load().at("B").password, std::nullopt);

    // Another selection forgets what was typed.
    area.selected = {"A"};
    controller.savedServerSelectionChanged();
    // Clearing the log makes sure the search below finds this attempt. Finding "pa" and not
    // "typed" shows that the text typed for B was dropped.
    log.events.clear();
    controller.connectToSavedServerButtonPressed();
    EXPECT_NE(std::find(log.events.begin(), log.events.end(), "connect ha:1 pa"), log.events.end());
}

// The keyring answers after the list is shown: the password reaches the
// selected entry's field, unless the administrator has typed there.
TEST_F(ConnectionControllerTest, APasswordTheKeyringGivesLaterReachesTheSelectedEntry)
{
    test::FakePasswordVault vault;
    // Keys have the form "label (host:port)", so entry A at ha, port 1, is looked up as "A
    // (ha:1)".
    vault.secrets = {{"A (ha:1)", "pa"}, {"B (hb:2)", "pb"}};
    // Both entries are marked as having their password in the keyring and carry none themselves,
    // so until the vault answers there is nothing to show.
    test::writeFileText(store.file(), R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>A</key><dict><key>host</key><string>ha</string><key>port</key><string>1</string>
    <key>PasswordInKeyring</key><true/></dict>
  <key>B</key><dict><key>host</key><string>hb</string><key>port</key><string>2</string>
    <key>PasswordInKeyring</key><true/></dict>
</dict></plist>)");
    prefs.setBool(SavedServerStore::kKeyringKey, true);
    SavedServerStore keyringStore(store.file(), prefs, "tester", writer, alerts, &vault);
    ConnectionController keyringController(area, server, keyringStore, prefs);
    keyringController.start();
    area.selected = {"A"};
    keyringController.savedServerSelectionChanged();
    // The vault holds its replies until answerAll(), which lets the test look at the time between
    // selecting and answering.
    EXPECT_EQ(area.savedPassword.text, "");

    vault.answerAll();
    // The field fills without another selection event, so the controller must act on the late
    // password itself.
    EXPECT_EQ(area.savedPassword.text, "pa");
    // B is not selected, so its password does not reach the field, but the controller's list still
    // receives it for later use.
    EXPECT_EQ(keyringController.savedServers().at("B").password, "pb");
    keyringController.connectToSavedServerButtonPressed();
    EXPECT_NE(std::find(log.events.begin(), log.events.end(), "connect ha:1 pa"), log.events.end());

    // Typed before the keyring answered: the field keeps what was typed.
    keyringController.start();
    area.selected = {"B"};
    keyringController.savedServerSelectionChanged();
    // Both lines are needed to imitate typing: this one changes what the field shows, the next
    // tells the controller.
    area.savedPassword.text = "typed";
    keyringController.savedPasswordDidChange("typed");
    vault.answerAll();
    EXPECT_EQ(area.savedPassword.text, "typed");
    EXPECT_TRUE(alerts.shown.empty());
}

} // namespace
} // namespace vx
