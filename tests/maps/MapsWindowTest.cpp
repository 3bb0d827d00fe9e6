// The Maps tab in the real window, connected to the simulated server.
#include "app/window/ConsoleProgram.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
#include "servers/view/ConnectionAreaWidget.h"
#include "connection/CoDServer.h"

#include "SimStateFile.h"
#include "SimThread.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FileText.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "maps/view/MapsPage.h"
#include "rotations/CoDMapRotation.h"
#include "rotations/CoDMessageRotation.h"
#include "widgets/KeyHandlingTableView.h"
#include "widgets/MapGametypePairWindowController.h"
#include "../players/QtTestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vx {
namespace {

using Strings = std::vector<std::string>;

constexpr const char *kPassword = "simsecret";

// An invalid index has no data and gives an empty string here, not a failure, so assert rowCount
// first where a missing row should be reported as such.
QString cell(QAbstractItemModel *model, int row, int column) { return model->index(row, column).data().toString(); }

// Looks at the simulated server's own state instead of the page, so a test can tell a value that
// reached the server from one that is merely displayed.
std::string simValue(SimThread &sim, const std::string &dvar)
{
    std::string value;
    // The value is copied out inside the callback and returned straight afterwards, which relies
    // on inspect running the callback before it returns.
    sim.server().inspect([&](const SimState &state) { value = state.value(dvar); });
    return value;
}

// Member order matters: program is declared after the alerts, scheduler, preferences and paths it
// is constructed with, so it is destroyed before them. The simulated server comes first and
// therefore outlives the program that talks to it.
class MapsWindowTest : public ::testing::Test {
protected:
    MapsWindowTest() : sim(SimConfig{}, SimState::makeDefault(kPassword))
    {
        // EXPECT and not ASSERT, because a fatal assertion returns from its function, which
        // googletest does not support in a constructor.
        EXPECT_TRUE(sim.ok()) << sim.error();
        // The defaults have to be in prefs before the program is built from it, which is why
        // program is a pointer filled here and not a plain member.
        ConsoleProgram::registerPreferenceDefaults(prefs);
        program = std::make_unique<ConsoleProgram>(alerts, scheduler, prefs, paths);
        window().show();
        // Found by type, and null when the window has no such child; RefreshBuildSetAndCopyBack
        // asserts it before use.
        page = window().findChild<MapsPage *>();
    }
    MainWindow &window() { return program->window(); }
    void connect()
    {
        // Goes through the same fields and button as a user. The port is taken from the running
        // simulator, so no fixed number has to be free. Callers check alerts directly afterwards,
        // as a failed connect is not reported from here.
        program->connectionArea().hostField()->setText(QStringLiteral("127.0.0.1"));
        program->connectionArea().portField()->setText(QString::number(sim.port()));
        program->connectionArea().passwordLineEdit()->setText(QString::fromLatin1(kPassword));
        QTest::mouseClick(program->connectionArea().connectButton(), Qt::LeftButton);
    }
    // Looks the button up by object name, not by its caption; an unknown name gives null.
    QPushButton *button(const char *name) { return page->findChild<QPushButton *>(QString::fromLatin1(name)); }
    // Presses a button of the open question sheet; false when there is none.
    bool answerQuestion(const QString &title, const QString &text)
    {
        // A sheet that was dismissed can still be a child of the window, so hidden ones are passed
        // over, and the title must match exactly to avoid answering another question.
        for (auto *question : window().findChildren<QDialog *>(QStringLiteral("questionSheet"))) {
            if (!question->isVisible() || question->windowTitle() != title)
                continue;
            for (auto *b : question->findChildren<QAbstractButton *>())
                if (b->text() == text) {
                    // Returning at once matters: the click may close and destroy the sheet whose
                    // buttons are being looped over.
                    QTest::mouseClick(b, Qt::LeftButton);
                    return true;
                }
        }
        return false;
    }
    Strings tail(std::size_t n)
    {
        const Strings all = sim.server().transcriptLines();
        // n is clamped to the number of lines, so asking for 5 of 2 gives both instead of stepping
        // in front of the first. The test uses tail(1) to see just the latest request.
        return Strings(all.end() - std::ptrdiff_t(std::min(n, all.size())), all.end());
    }

    SimThread sim;
    test::FakeAlerts alerts;
    test::ManualScheduler scheduler;
    test::MemoryPreferences prefs;
    test::TempPaths paths;
    std::unique_ptr<ConsoleProgram> program;
    MapsPage *page = nullptr;
};

TEST_F(MapsWindowTest, RefreshBuildSetAndCopyBack)
{
    ASSERT_NE(page, nullptr);
    connect();
    // The streamed text is evaluated only when the assertion fails, that is, when shown has an
    // entry, so front() is not called on an empty list.
    ASSERT_TRUE(alerts.shown.empty()) << alerts.shown.front().text;

    // Connecting read everything: the labels, the rotation and the next map,
    // all from the dump, with no request of the tab's own.
    EXPECT_EQ(sim.server().transcriptLines(), (Strings{"dvardump", "teamstatus"}));
    EXPECT_EQ(page->currentGametypeField()->text(), QStringLiteral("Team Deathmatch"));
    EXPECT_EQ(page->currentMapField()->text(), QStringLiteral("Nuketown"));
    EXPECT_EQ(page->nextMapField()->text(), QStringLiteral("Array (Team Deathmatch)"));
    EXPECT_EQ(page->gametypePopUpButton()->currentText(), QStringLiteral("Team Deathmatch")); // Load starts on it
    // This pointer is used again after Set, so the table must keep the same model object and
    // change its rows.
    QAbstractItemModel *server = page->serverRotationTable()->model();
    ASSERT_EQ(server->rowCount(), 5);
    EXPECT_EQ(cell(server, 2, 0), QStringLiteral("Cracked"));
    EXPECT_EQ(cell(server, 2, 1), QStringLiteral("Domination"));

    QTest::mouseClick(button("refreshCurrentMap"), Qt::LeftButton);
    EXPECT_EQ(tail(1), (Strings{"g_gametype;mapname;sv_mapRotation;sv_mapRotationCurrent"})); // one request

    // Build a rotation of two entries with the picker.
    window().tabs()->selectTab(MainTab::Maps);
    // The picker opens without blocking: the click returns and the test operates the open dialog
    // itself.
    QTest::mouseClick(button("addMapToRotation"), Qt::LeftButton);
    auto *picker = window().findChild<MapGametypePairWindowController *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(picker->addButton()->isEnabled());
    // A map alone is not enough; Add stays disabled until the gametype is chosen too.
    picker->mapsPopupButton()->setCurrentText(QStringLiteral("Cracked"));
    EXPECT_FALSE(picker->addButton()->isEnabled());
    picker->gametypesPopupButton()->setCurrentText(QStringLiteral("Domination"));
    ASSERT_TRUE(picker->addButton()->isEnabled());
    QTest::mouseClick(picker->addButton(), Qt::LeftButton);
    // The picker is still open after the first Add, so the second pair is chosen in the same
    // dialog.
    picker->mapsPopupButton()->setCurrentText(QStringLiteral("Array"));
    picker->gametypesPopupButton()->setCurrentText(QStringLiteral("Team Deathmatch"));
    QTest::mouseClick(picker->addButton(), Qt::LeftButton);
    // With the environment variable set, a picture of the picker is saved under its value plus a
    // suffix; unset, getenv gives null and the step is skipped. It has to come before reject
    // closes the picker.
    if (const char *grab = std::getenv("VANTORELIX_GRAB_MAPS"))
        picker->grab().save(QString::fromLocal8Bit(grab) + QStringLiteral(".picker.png"));
    // The picker is window-modal, so it is closed before the test goes on with the page's own
    // controls.
    picker->reject();
    QAbstractItemModel *builder = page->rotationTable()->model();
    ASSERT_EQ(builder->rowCount(), 2);
    // The display names picked above become the server's names, with each gametype in front of its
    // map: Domination and Cracked turn into "gametype dom map mp_cracked".
    const std::string text = "gametype dom map mp_cracked gametype tdm map mp_array";
    // The password has 9 bytes, the separator 1, the command around the value 37 and the value 53,
    // so the label reads "100 of 1023 bytes". The command counted is the one for
    // sv_mapRotationCurrent, whose name is 7 bytes longer than sv_mapRotation.
    EXPECT_EQ(page->byteCountLabel()->text().toStdString(),
              std::to_string(std::string(kPassword).size() + 1 +
                             std::string("setadmindvar sv_mapRotationCurrent \"" + text + "\"").size()) +
                  " of 1023 bytes");
    EXPECT_TRUE(page->rotationLabel()->text().contains(QStringLiteral("edited")));

    // Dragging the second row above the first, then the keyboard moving it back.
    const QModelIndexList second{builder->index(1, 0)};
    // mimeData returns a new object that the caller owns, hence the unique_ptr.
    std::unique_ptr<QMimeData> drag(builder->mimeData(second));
    // Row 0 with an invalid parent means in front of the first row. The model is called directly,
    // so no view is there to remove the dragged row afterwards; the two-entry value that Set sends
    // further down shows that no copy was left behind.
    builder->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, {});
    EXPECT_EQ(cell(builder, 0, 0), QStringLiteral("Array"));
    page->rotationTable()->selectRow(0);
    page->moveDownAction()->trigger();
    EXPECT_EQ(cell(builder, 0, 0), QStringLiteral("Cracked"));
    // The selection moves along with the entry, so triggering the action again would go on moving
    // the same one.
    EXPECT_EQ(page->rotationTable()->selectionModel()->selectedRows().front().row(), 1);

    QTest::mouseClick(button("setBuiltRotation"), Qt::LeftButton);
    ASSERT_TRUE(alerts.shown.empty()) << alerts.shown.front().text;
    // The server receives the full two-entry text in the order left by the drag and the move back,
    // which is the order it was built in.
    EXPECT_EQ(simValue(sim, "sv_mapRotation"), text);
    // Set also starts the first entry: the running map is now Cracked, and the page shows it
    // without a click on refresh.
    EXPECT_EQ(simValue(sim, "mapname"), "mp_cracked");
    EXPECT_EQ(page->currentMapField()->text(), QStringLiteral("Cracked"));
    EXPECT_EQ(page->currentGametypeField()->text(), QStringLiteral("Domination"));
    // The first entry is being played, so the second is what comes next.
    EXPECT_EQ(page->nextMapField()->text(), QStringLiteral("Array (Team Deathmatch)"));
    ASSERT_EQ(server->rowCount(), 2);
    // Load's gametype followed the change; a refresh that finds the same one keeps the admin's choice.
    EXPECT_EQ(page->gametypePopUpButton()->currentText(), QStringLiteral("Domination"));
    page->gametypePopUpButton()->setCurrentText(QStringLiteral("Free-for-All"));
    QTest::mouseClick(button("refreshCurrentMap"), Qt::LeftButton);
    EXPECT_EQ(page->gametypePopUpButton()->currentText(), QStringLiteral("Free-for-All"));

    // Copy the server's rotation back over an edited list; "No" drops the edit.
    QTest::mouseClick(button("deleteAllMaps"), Qt::LeftButton);
    // Emptying the list is an edit in itself, and that is why the copy below has to ask before it
    // replaces the list.
    EXPECT_EQ(builder->rowCount(), 0);
    QTest::mouseClick(button("copyCurrentMapRotationToBuilder"), Qt::LeftButton);
    ASSERT_TRUE(answerQuestion(QStringLiteral("Unsaved Changes to Map Rotation"), QStringLiteral("No")));
    // The copy carries on once the question is answered: both rows come from the server, although
    // the builder was empty a moment ago.
    ASSERT_EQ(builder->rowCount(), 2);
    EXPECT_EQ(cell(builder, 1, 0), QStringLiteral("Array"));
    EXPECT_EQ(cell(builder, 1, 1), QStringLiteral("Team Deathmatch"));

    // Load with a gametype and a map chosen; the gametype waits for that map.
    EXPECT_FALSE(page->loadButton()->isEnabled());
    page->gametypePopUpButton()->setCurrentText(QStringLiteral("Domination"));
    // The popup held a gametype while Load was still disabled, so the missing part was a selected
    // map.
    page->mapList()->setCurrentRow(0);
    ASSERT_TRUE(page->loadButton()->isEnabled());
    // Taken before the click, so the comparison does not depend on what loading does to the list.
    const QString firstMap = page->mapList()->item(0)->text();
    QTest::mouseClick(page->loadButton(), Qt::LeftButton);
    EXPECT_EQ(simValue(sim, "g_gametype"), "dom");
    // The field shows the loaded map without a separate refresh.
    EXPECT_EQ(page->currentMapField()->text(), firstMap);

    // The same variable names the picture of the whole window, here without a suffix.
    if (const char *grab = std::getenv("VANTORELIX_GRAB_MAPS"))
        window().grab().save(QString::fromLocal8Bit(grab));

    // Near the request limit the count turns to the warning colour.
    EXPECT_TRUE(page->byteCountLabel()->styleSheet().isEmpty());
    // Entries go straight into the rotation object, and the page has to follow its changes. Each
    // one adds 31 bytes, a space and 30 characters, so 28 of them raise the 100 bytes of the
    // copied rotation to 968.
    for (int i = 0; i < 28; ++i)
        program->mapRotation().addToRotationMap("Firing Range", "Search and Destroy");
    EXPECT_EQ(page->byteCountLabel()->text(), QStringLiteral("968 of 1023 bytes"));
    const QString warning = page->byteCountLabel()->styleSheet();
    EXPECT_FALSE(warning.isEmpty());
    // Three more entries make 968 + 93 = 1061 bytes, 38 over the limit. That state has a style of
    // its own and a tooltip, so it can be told from the mere warning.
    for (int i = 0; i < 3; ++i)
        program->mapRotation().addToRotationMap("Firing Range", "Search and Destroy");
    EXPECT_NE(page->byteCountLabel()->styleSheet(), warning); // over the limit
    EXPECT_FALSE(page->byteCountLabel()->toolTip().isEmpty());
}

TEST_F(MapsWindowTest, ClosingWithUnsavedRotationEditsAsksFirst)
{
    // One added entry is enough to mark the rotation as edited.
    program->mapRotation().addToRotationMap("Array", "Team Deathmatch");
    // close() returns false because the window refuses the close event while the question is open;
    // the sheet does not block, so the test can go on and answer it.
    EXPECT_FALSE(window().close());
    auto *question = window().findChild<QDialog *>(QStringLiteral("questionSheet"));
    ASSERT_NE(question, nullptr);
    // The search sits in a lambda that returns null when no button matches, and the assertion
    // stays outside, since ASSERT needs a function returning void.
    auto *cancel = [&]() -> QAbstractButton * {
        for (auto *b : question->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("Cancel"))
                return b;
        return nullptr;
    }();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(window().isVisible());

    // Cancel kept both the window and the edits, so a second close has to ask again.
    EXPECT_FALSE(window().close());
    // Looked up anew, because the earlier pointer belongs to the sheet that was dismissed.
    question = window().findChild<QDialog *>(QStringLiteral("questionSheet"));
    ASSERT_NE(question, nullptr);
    for (auto *b : question->findChildren<QAbstractButton *>())
        if (b->text() == QStringLiteral("No"))
            QTest::mouseClick(b, Qt::LeftButton);
    // "No" completes the close by itself; the test does not call close() a second time.
    EXPECT_FALSE(window().isVisible());
}

// The count is that of the longest request Set sends, with the password once
// connected; Set checks every request before the first, so a rotation whose
// own set would fit but whose current copy would not leaves the server as it was.
TEST_F(MapsWindowTest, TheByteCountFollowsTheConnectAndSetRefusesBeforeItSends)
{
    CoDMapRotation &rotation = program->mapRotation();
    rotation.addToRotationMap("Array", "Team Deathmatch");
    // Before the first connect the catalogs know no names and there is no password.
    EXPECT_EQ(page->byteCountLabel()->text().toStdString(), "38 of 1023 bytes (1 entry not counted)");
    connect();
    ASSERT_TRUE(alerts.shown.empty()) << alerts.shown.front().text;
    // Password, one separator, then the command with the value in quotes. For the single entry
    // below that is 9 + 1 + 37 + 25 = 72 bytes.
    const auto setBytes = [](const std::string &dvar, const std::string &value) {
        return std::string(kPassword).size() + 1 + std::string("setadmindvar " + dvar + " \"" + value + "\"").size();
    };
    EXPECT_EQ(page->byteCountLabel()->text().toStdString(),
              std::to_string(setBytes("sv_mapRotationCurrent", "gametype tdm map mp_array")) + " of 1023 bytes");

    // The value grows to 25 + 30 * 31 + 26 = 981 bytes, and the 47 around it make 1028. The
    // request for sv_mapRotation is 7 bytes shorter and would fit, so it is the longer request
    // alone that has to stop Set.
    for (int i = 0; i < 30; ++i)
        rotation.addToRotationMap("Firing Range", "Search and Destroy");
    rotation.addToRotationMap("Array", "Team Deathmatch");
    EXPECT_EQ(page->byteCountLabel()->text().toStdString(), "1028 of 1023 bytes"); // its own set: 1021
    const std::string before = simValue(sim, "sv_mapRotation");
    // Counted before the click, so that even a harmless read sent by a refused Set would show up
    // as a new line.
    const std::size_t lines = sim.server().transcriptLines().size();
    QTest::mouseClick(button("setBuiltRotation"), Qt::LeftButton);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Unable to Set Map Rotation");
    EXPECT_NE(alerts.shown[0].text.find("1028 bytes, 5 more than the 1023"), std::string::npos) << alerts.shown[0].text;
    EXPECT_EQ(sim.server().transcriptLines().size(), lines);
    EXPECT_EQ(simValue(sim, "sv_mapRotation"), before);
    // The table still has the 5 entries read at connect, so the refused rotation is not shown as
    // if it were the server's.
    EXPECT_EQ(page->serverRotationTable()->model()->rowCount(), 5);

    // A shorter password counts at once.
    ASSERT_TRUE(program->server().setDvar("rcon_password", "pw").ok());
    // The new password has 2 bytes instead of 9, which takes 1028 down to 1021, without a
    // reconnect or another edit.
    EXPECT_EQ(page->byteCountLabel()->text().toStdString(), "1021 of 1023 bytes");
}

// With unsaved edits, Escape on Open's question opens nothing; "No" and then
// closing the Open sheet keeps the edits marked, so closing the window asks.
TEST_F(MapsWindowTest, ClosingTheOpenSheetAfterNoKeepsTheEditsMarked)
{
    // Makes the rotation edited, so that Open has something to ask about.
    program->mapRotation().addToRotationMap("Array", "Team Deathmatch");
    QTest::mouseClick(button("openMapRotation"), Qt::LeftButton);
    auto *question = window().findChild<QDialog *>(QStringLiteral("questionSheet"));
    ASSERT_NE(question, nullptr);
    QTest::keyClick(question, Qt::Key_Escape);
    // The sheet with the saved rotations must not appear, since Escape declines the whole step and
    // not just the saving.
    EXPECT_EQ(window().findChild<QDialog *>(QStringLiteral("listSheet")), nullptr);

    QTest::mouseClick(button("openMapRotation"), Qt::LeftButton);
    ASSERT_TRUE(answerQuestion(QStringLiteral("Unsaved Changes to Map Rotation"), QStringLiteral("No")));
    auto *open = window().findChild<QDialog *>(QStringLiteral("listSheet"));
    ASSERT_NE(open, nullptr);
    // Closes the sheet without a choice, so nothing replaces the list being edited.
    open->reject();
    // "No" on its own must not clear the list; the edits would be dropped only by a rotation
    // actually opened.
    EXPECT_EQ(program->mapRotation().editingList().size(), 1u);
    EXPECT_TRUE(page->rotationLabel()->text().contains(QStringLiteral("edited")));
    EXPECT_FALSE(window().close());
    EXPECT_TRUE(answerQuestion(QStringLiteral("Unsaved Changes to Map Rotation"), QStringLiteral("Cancel")));
    EXPECT_TRUE(window().isVisible());
}

// The menu works before any connect: a rotation saved then joins the ones
// already in the file instead of replacing them.
TEST(MapsWindowStartTest, SavingBeforeTheFirstConnectKeepsTheRotationFile)
{
    // A plain TEST without the fixture, because the fixture builds its program in the constructor,
    // before a test body could write the files that are read at start.
    test::TempPaths paths;
    const auto file = paths.dataFolder() / MapRotationTraits::kFileName;
    RotationFile<MapRotationTraits>::RotationSet set;
    // The name appears twice, as the key of the set and inside the rotation itself.
    set["Day"] = {"Day", {{"Nuketown", "Team Deathmatch"}}};
    test::writeFileText(file, RotationFile<MapRotationTraits>::write(set));
    RotationFile<MessageRotationTraits>::RotationSet messages;
    messages["Evening"] = {"Evening", {{"^3Welcome", "30"}}};
    test::writeFileText(paths.dataFolder() / MessageRotationTraits::kFileName,
                        RotationFile<MessageRotationTraits>::write(messages));
    test::FakeAlerts alerts;
    test::ManualScheduler scheduler;
    test::MemoryPreferences prefs;
    ConsoleProgram::registerPreferenceDefaults(prefs);
    // Names the rotation to select at start; the label and the single row below show that it was
    // found in the file.
    prefs.setString(MapRotationTraits::kCurrentNameKey, "Day");
    ConsoleProgram program(alerts, scheduler, prefs, paths);
    program.window().show();
    auto *page = program.window().findChild<MapsPage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rotationLabel()->text(), QStringLiteral("Rotation: Day"));
    EXPECT_EQ(page->rotationTable()->model()->rowCount(), 1);
    EXPECT_EQ(program.messageRotation().rotationList(), messages); // read at start as well

    // Day has no edits, so New goes directly to the name sheet.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("newMapRotation")), Qt::LeftButton);
    auto *sheet = program.window().findChild<QDialog *>(QStringLiteral("nameSheet"));
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("nameField")), QStringLiteral("Night"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("acceptButton")), Qt::LeftButton);
    // The new rotation is now the one being edited, so this entry belongs to Night and leaves Day
    // alone.
    program.mapRotation().addToRotationMap("Array", "Domination");
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("saveMapRotation")), Qt::LeftButton);
    ASSERT_TRUE(alerts.shown.empty()) << alerts.shown.front().text;

    // Reads the file back from disk, not the program's memory, as the loss this test guards
    // against would happen in the file.
    const auto read = RotationFile<MapRotationTraits>::read(file);
    ASSERT_EQ(read.rotations.size(), 2u);
    EXPECT_EQ(read.rotations.at("Day").rotationList, set["Day"].rotationList);
    // The file keeps display names; the server's names are not needed, which lets saving work
    // before a connect.
    EXPECT_EQ(read.rotations.at("Night").rotationList, (std::vector<MapRotationInst>{{"Array", "Domination"}}));
}

} // namespace
} // namespace vx
