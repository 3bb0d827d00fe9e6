// The message rotation store: the Messages tab's editing list, the Add
// Message sheet, the store's faults on the message side and its file.
#include "rotations/CoDMessageRotation.h"
#include "rotations/MessageRotationPlayer.h"

#include "fakes/FailingFileWriter.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeServer.h"
#include "fakes/FileText.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Rows = std::vector<MessageRow>;
using Strings = std::vector<std::string>;
using MessageFile = RotationFile<MessageRotationTraits>;

// Drives the message store through fake dialogs, alerts and preferences, and compares its editing
// list, stored set, unsaved mark and file. Edits go to the editing list; a save copies that list
// into the stored set and writes the file, while a load or an open fills the list again. Most
// tests begin with loadDayAndNight, which must come before edits because it also loads the store.
// The last test puts a player on the same store and moves time by hand, so list changes show up in
// the commands sent.
class MessageRotationStoreTest : public ::testing::Test {
protected:
    // Writes succeed unless a test turns the failure on, so tests that read the file back need no
    // set-up of their own.
    MessageRotationStoreTest() { writer.failing = false; }
    std::filesystem::path file() const { return dir.path() / "Vantorelix.exe.msgrotate"; }
    std::string current() const { return prefs.stringValue("currentMessageRotationName"); }
    // A file with Day (one message) and Night (two), Night remembered as current.
    void loadDayAndNight()
    {
        MessageFile::RotationSet set;
        set["Day"] = {"Day", {{"^2Good morning", "60"}}};
        set["Night"] = {"Night", {{"Welcome", "30"}, {"Rules: no camping", "45"}}};
        writeFileText(file(), MessageFile::write(set));
        // The name has to be in the preferences before loadRotation runs, since the load looks
        // there for the rotation to open.
        prefs.setString("currentMessageRotationName", "Night");
        store.loadRotation();
    }
    // Reads the file afresh, so it shows what was written and not what the store holds in memory.
    // at() throws for an absent rotation, which fails the test.
    Rows stored(const std::string &name) const { return MessageFile::read(file()).rotations.at(name).rotationList; }

    // The order of these members matters: the store's constructor uses file(), which needs dir,
    // and the writer, preferences, alerts and dialogs declared above it.
    TempDir dir;
    FailingFileWriter writer;
    MemoryPreferences prefs;
    FakeAlerts alerts;
    FakeDialogs dialogs;
    CoDMessageRotation store{file(), writer, prefs, alerts, dialogs};
    // The same object through its editing interface: what is changed by way of list is seen at
    // once through store.
    MessageEditingList &list = store;
};

TEST_F(MessageRotationStoreTest, TheTabsEditsMarkTheListButMovesAndUnchangedEditsDoNot)
{
    loadDayAndNight();
    int rowChanges = 0;
    list.subscribeChanges([&] { ++rowChanges; });
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.row(1), (MessageRow{"Rules: no camping", "45"}));

    // Row 0 goes to position 1, so Welcome ends up last. Observers are told, since the rows look
    // different, but the unsaved mark stays clear.
    list.moveRow(0, 1);
    EXPECT_EQ(store.editingList(), (Rows{{"Rules: no camping", "45"}, {"Welcome", "30"}}));
    // Setting the text a row already has is no edit: it neither marks the list nor calls the
    // observers, so the count stays at 1.
    list.setMessage(0, "Rules: no camping");
    EXPECT_FALSE(store.unsavedChanges());
    EXPECT_EQ(rowChanges, 1);

    // A duration is kept as text and not checked for being a number here.
    list.setDuration(1, "abc");
    EXPECT_TRUE(store.unsavedChanges());
    EXPECT_EQ(store.editingList()[1].duration, "abc");
    // The stored rotation changes only when saved.
    EXPECT_EQ(store.rotationList().at("Night").rotationList[0].message, "Welcome");
    store.setUnsavedChanges(false);
    EXPECT_EQ(rowChanges, 2); // the mark alone is no change of the rows
    list.setMessage(0, "Rules: \"no camping\"");
    EXPECT_TRUE(store.unsavedChanges());

    // The Delete key's rows, in any order and with repeats.
    store.setUnsavedChanges(false);
    // The indices mean the rows as they stand before the removal, and the repeated 1 counts once,
    // so both rows go in a single change.
    list.removeRows({1, 0, 1});
    EXPECT_EQ(list.count(), 0u);
    EXPECT_TRUE(store.unsavedChanges());
    store.openRotationNamed("Day");
    // The five changes are the move, the duration, the message, the removal and the opening of
    // Day. Opening by name asks no question, although the mark was set.
    EXPECT_EQ(rowChanges, 5);
    EXPECT_EQ(list.row(0).message, "^2Good morning");
}

TEST_F(MessageRotationStoreTest, TheAddMessageSheetAddsEachPairAsTypedAndStaysOpen)
{
    store.addMessageToRotation();
    ASSERT_TRUE(dialogs.messages);
    EXPECT_EQ(dialogs.messages->sheet.title, "Add Message to Rotation");
    EXPECT_TRUE(dialogs.messages->add("^1Hello", "abc"));
    EXPECT_TRUE(dialogs.messages->add("Second", "15"));
    // Both fields are checked again when Add is pressed.
    EXPECT_FALSE(dialogs.messages->add("", "15"));
    EXPECT_FALSE(dialogs.messages->add("Third", ""));
    EXPECT_EQ(store.editingList(), (Rows{{"^1Hello", "abc"}, {"Second", "15"}}));
    EXPECT_TRUE(store.unsavedChanges());
    // One title after four presses of Add shows that the sheet was not closed and opened again
    // between them.
    EXPECT_EQ(dialogs.opened, Strings{"Add Message to Rotation"});
}

TEST_F(MessageRotationStoreTest, AFailedWriteKeepsTheMarkAndYesWithoutANameWaitsForSaveAs)
{
    // No rotation has been named yet, so a Yes to the question below has no name to save under.
    store.addMessage("Welcome", "30");
    store.openRotationCommand();
    ASSERT_TRUE(dialogs.question);
    EXPECT_EQ(dialogs.question->sheet.text,
              "You have made changes in the Message Rotation which have not been saved.\n\nDo you want to save them?");
    dialogs.answer(QuestionAnswer::Yes);
    ASSERT_TRUE(dialogs.name);
    EXPECT_EQ(dialogs.name->sheet.title, "Save Message Rotation As");
    EXPECT_FALSE(dialogs.list); // the Open sheet waits for the save

    writer.failing = true;
    // The sheet accepts the name although the write fails. Evening becomes current all the same,
    // which is why the second Yes below needs no name sheet.
    EXPECT_TRUE(dialogs.typeName("Evening"));
    EXPECT_EQ(alerts.shown.back().title, "Unable to Save Message Rotations");
    EXPECT_FALSE(dialogs.list); // not written: opening now would lose the edits
    EXPECT_TRUE(store.unsavedChanges());
    EXPECT_FALSE(std::filesystem::exists(file()));

    writer.failing = false;
    store.openRotationCommand(); // Evening is current now: saved under it
    dialogs.answer(QuestionAnswer::Yes);
    EXPECT_EQ(stored("Evening"), (Rows{{"Welcome", "30"}}));
    ASSERT_TRUE(dialogs.list);
    EXPECT_EQ(dialogs.list->sheet.names, Strings{"Evening"});
}

TEST_F(MessageRotationStoreTest, AConnectAttemptsLoadAndDeletingAnotherRotationKeepTheEditedList)
{
    loadDayAndNight();
    store.addMessage("Vote for the next map", "20");
    // A load over a marked list refreshes the stored set and leaves the list alone: two rows from
    // Night plus the added one make three.
    store.loadRotation();
    EXPECT_EQ(store.editingList().size(), 3u);
    EXPECT_TRUE(store.unsavedChanges());

    store.deleteRotationNamed("Day");
    EXPECT_EQ(store.editingList().size(), 3u);
    EXPECT_TRUE(store.unsavedChanges());
    EXPECT_EQ(current(), "Night");
    EXPECT_EQ(MessageFile::read(file()).rotations.size(), 1u);

    // Deleting the current one empties the list; the last one takes the file.
    store.deleteRotationNamed("Night");
    EXPECT_EQ(store.count(), 0u);
    EXPECT_EQ(store.labelText(), "Rotation: Unnamed");
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(MessageRotationStoreTest, ClosingWithUnsavedMessagesAsks)
{
    loadDayAndNight();
    list.setDuration(0, "10");
    std::vector<bool> outcomes;
    // The callback runs after the answer. Night is current, so Yes saves at once and reports true
    // a single time.
    store.settleBeforeClose([&](bool mayClose) { outcomes.push_back(mayClose); });
    ASSERT_TRUE(dialogs.question);
    EXPECT_EQ(dialogs.question->sheet.title, "Unsaved Changes to Message Rotation");
    dialogs.answer(QuestionAnswer::Yes);
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(stored("Night")[0].duration, "10");
}

TEST_F(MessageRotationStoreTest, MarkupQuotesAndColourCodesSurviveASaveAndALoad)
{
    store.newRotationNamed("Evening <&>");
    // Texts that careless escaping, trimming or number parsing would alter: a closing tag inside a
    // message, blanks at both ends, and durations that are no plain number.
    const Rows rows{{"^1a < b && \"c\" ^7</message>", "abc"}, {"  spaced  ", " 30 "}, {"100% ^^9done", "-5"}};
    for (const MessageRow &row : rows)
        store.addMessage(row.message, row.duration);
    store.saveCommand();
    // In element text the angle brackets and ampersands are escaped, while the double quotes stay
    // as they are.
    EXPECT_NE(readFileText(file()).find("<message>^1a &lt; b &amp;&amp; \"c\" ^7&lt;/message&gt;</message>"),
              std::string::npos);

    // Fresh preferences and a second store make sure that the rows come from the file and not from
    // the first store's memory.
    MemoryPreferences otherPrefs;
    otherPrefs.setString("currentMessageRotationName", "Evening <&>");
    CoDMessageRotation reloaded{file(), writer, otherPrefs, alerts, dialogs};
    reloaded.loadRotation();
    EXPECT_EQ(reloaded.editingList(), rows);
    EXPECT_EQ(reloaded.labelText(), "Rotation: Evening <&>");
}

TEST(MessageRotationFile, WritesTheMessageElementNames)
{
    MessageFile::RotationSet set;
    set["Night"] = {"Night", {{"Welcome", "30"}}};
    set["empty"] = {"empty", {}};
    // The empty rotation comes before Night although a capital N sorts first by byte value: names
    // are ordered without regard to case.
    EXPECT_EQ(MessageFile::write(set),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
              "<CoDMessageRotation xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><version>1.0</version>"
              "<MessageRotation><name>empty</name><Rotation/></MessageRotation>"
              "<MessageRotation><name>Night</name><Rotation><MessageRotationInst><message>Welcome</message>"
              "<duration>30</duration></MessageRotationInst></Rotation></MessageRotation></CoDMessageRotation>\n");
}

// The player reads the store's list: its buttons follow the store, and a
// rotation opened while playing goes on at the next position.
TEST_F(MessageRotationStoreTest, ThePlayerBroadcastsTheStoresListAsItIsNow)
{
    FakeServer server;
    ManualScheduler scheduler;
    MessageRotationPlayer player{server, alerts, scheduler, prefs, store};
    int refreshes = 0;
    player.subscribe([&] { ++refreshes; });
    EXPECT_FALSE(player.canStart());
    loadDayAndNight();
    EXPECT_TRUE(player.canStart());
    // The load was made on the store, so a refresh here shows that the player passes the store's
    // changes on to its own subscribers.
    EXPECT_GT(refreshes, 0);

    player.startRotation();
    EXPECT_EQ(server.commands, Strings{"say \"Welcome\""});
    store.openRotationNamed("Day");
    store.addMessage("Then this", "5");
    // Welcome was sent from position 0 and its 30 seconds still run after Day is opened. The next
    // position is 1, which now holds the added message, so Day's first message is not sent.
    scheduler.advance(std::chrono::seconds(30));
    EXPECT_EQ(server.commands.back(), "say \"Then this\"");
    // After the 5 seconds of the last message there is no position 2, and playing ends.
    scheduler.advance(std::chrono::seconds(5));
    EXPECT_FALSE(player.isPlaying());
}

} // namespace
} // namespace vx::test
