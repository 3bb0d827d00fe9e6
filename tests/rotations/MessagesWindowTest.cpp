// The Messages tab in the real window, connected to the simulated server:
// the quick message's placeholders are filled from what the connection read.
#include "app/window/ConsoleProgram.h"
#include "app/window/MainWindow.h"
#include "servers/view/ConnectionAreaWidget.h"

#include "SimThread.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "rotations/view/MessagesView.h"
#include "rotations/view/QuickMessageField.h"
#include "../players/QtTestEnvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vx {
namespace {

// Runs the program window against a simulated server and follows one typed quick message through
// the preview to the text the server records. The connection fields are filled and the buttons
// clicked as a user would do it, so the placeholder values come from the connection itself. The
// preview is checked before and after connecting, and the message is sent last, when those values
// are there.
constexpr const char *kPassword = "simsecret";

TEST(MessagesWindowTest, TheQuickMessageNamesTheServersMapsPlayersAndHost)
{
    SimThread sim(SimConfig{}, SimState::makeDefault(kPassword));
    ASSERT_TRUE(sim.ok()) << sim.error();
    test::FakeAlerts alerts;
    test::ManualScheduler scheduler;
    test::MemoryPreferences prefs;
    test::TempPaths paths;
    ConsoleProgram::registerPreferenceDefaults(prefs);
    ConsoleProgram program(alerts, scheduler, prefs, paths);
    program.window().show();
    auto *view = program.window().findChild<MessagesView *>();
    ASSERT_NE(view, nullptr);
    // The last name in braces is not one that gets filled, so it has to come out unchanged, braces
    // included.
    const std::string typed = "{hostname}^7: {map} ({gametype}), next {nextmap}, {players}/{maxplayers} {mpa}";
    view->quickMessageField()->setText(QString::fromStdString(typed));
    // Not connected: the preview shows the names.
    EXPECT_TRUE(view->colourPreview()->text().contains(QStringLiteral("{map} ({gametype})")));

    program.connectionArea().hostField()->setText(QStringLiteral("127.0.0.1"));
    program.connectionArea().portField()->setText(QString::number(sim.port()));
    program.connectionArea().passwordLineEdit()->setText(QString::fromLatin1(kPassword));
    // Nothing waits or advances the scheduler after this click, so the connection and its first
    // readings must be complete when it returns.
    QTest::mouseClick(program.connectionArea().connectButton(), Qt::LeftButton);
    ASSERT_TRUE(alerts.shown.empty()) << alerts.shown.front().text;

    // Counted from the simulated state, so the expected text follows the players it starts with.
    int people = 0;
    sim.server().inspect([&](const SimState &state) {
        for (const auto &[slot, player] : state.players())
            people += player.guid != 0; // bots and the democlient have none
    });
    const std::string expected = "^5Vantorelix ^7Simulated ^3TDM^7: Nuketown (Team Deathmatch), next Array, " +
                                 std::to_string(people) + "/18 {mpa}";
    EXPECT_TRUE(view->colourPreview()->text().contains(QStringLiteral("Nuketown (Team Deathmatch)")))
        << view->colourPreview()->text().toStdString();
    QTest::mouseClick(view->sendButton(), Qt::LeftButton);
    std::string said;
    // The text is copied inside the callback, so nothing refers to the server's state after
    // inspect returns.
    sim.server().inspect([&](const SimState &state) { said = state.broadcasts().back().text; });
    EXPECT_EQ(said, expected);
    EXPECT_TRUE(alerts.shown.empty());
}

} // namespace
} // namespace vx
