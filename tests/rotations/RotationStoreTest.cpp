// The map rotation store: its operations, sheets and unsaved-changes rules.
#include "rotations/CoDMapRotation.h"
#include "rotations/RotationTraits.h"

#include "fakes/FakeAlerts.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FileText.h"
#include "fakes/KeptNames.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Entries = std::vector<MapRotationInst>;
using Strings = std::vector<std::string>;

// Writes atomically, or fails every write while `failing` is set.
class SwitchableWriter final : public FileWriter {
public:
    // The failure is returned before the path is touched, so a refused write leaves the earlier
    // file as it was. Tests rely on that when they read the file back after a failed save, and
    // they look for this error text in the alert.
    IoResult write(const std::filesystem::path &path, std::string_view contents,
                   std::optional<std::filesystem::perms> mode) override
    {
        ++writes;
        if (failing)
            return {false, "No space left on device"};
        return saveFileAtomically(path, contents, mode);
    }
    bool failing = false;
    int writes = 0;
};

// Holds one store with fakes around it and a file in a temporary directory. Tests act on three
// levels that can differ: the editing list the user changes, the stored set in rotationList(), and
// the file. An edit touches the first alone and sets the unsaved mark; a save carries it to the
// other two. The fake dialogs keep an opened sheet until the test answers it, so a command that
// asks something goes on inside answer, typeName or choose.
class RotationStoreTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir.path() / MapRotationTraits::kFileName; }
    std::string current() const { return prefs.stringValue("currentMapRotationName"); }
    // A file with Day (one entry) and Night (two), Night remembered as current.
    void loadDayAndNight()
    {
        MapRotationFileSet set;
        set["Day"] = {"Day", {{"Nuketown", "Team Deathmatch"}}};
        set["Night"] = {"Night", {{"Array", "Domination"}, {"Cracked", "Search and Destroy"}}};
        // Written directly and not through the store's writer, so the file is there whatever the
        // writer is set to.
        writeFileText(file(), RotationFile<MapRotationTraits>::write(set));
        prefs.setString("currentMapRotationName", "Night");
        // Comes last because the load needs both the file and the remembered name.
        store.loadRotation();
    }
    // Names as they are on disk, in the set's order. The loop runs over a member of the returned
    // result, and that keeps the whole temporary result alive until the loop ends.
    Strings storedNames() const
    {
        Strings names;
        for (const auto &[name, r] : RotationFile<MapRotationTraits>::read(file()).rotations)
            names.push_back(name);
        return names;
    }
    using MapRotationFileSet = RotationFile<MapRotationTraits>::RotationSet;

    // The store comes last because its constructor needs the path from dir and the objects
    // declared before it.
    TempDir dir;
    SwitchableWriter writer;
    MemoryPreferences prefs;
    FakeAlerts alerts;
    FakeDialogs dialogs;
    CoDMapRotation store{file(), writer, prefs, alerts, dialogs};
};

TEST_F(RotationStoreTest, LoadOpensTheRememberedRotationOrForgetsAMissingName)
{
    loadDayAndNight();
    EXPECT_EQ(store.editingList(), (Entries{{"Array", "Domination"}, {"Cracked", "Search and Destroy"}}));
    EXPECT_EQ(store.labelText(), "Rotation: Night");

    // The file still holds Day and Night, so the name leads nowhere. The list can be emptied
    // because it carries no unsaved edits; an edited list would be kept.
    prefs.setString("currentMapRotationName", "Gone");
    store.loadRotation();
    EXPECT_TRUE(store.editingList().empty());
    EXPECT_EQ(current(), "");
    EXPECT_EQ(store.labelText(), "Rotation: Unnamed");
}

TEST_F(RotationStoreTest, ABrokenFileAlertsAndChangesNothing)
{
    loadDayAndNight();
    writeFileText(file(), "<CoDMapRotation><oops>");
    store.loadRotation();
    ASSERT_EQ(alerts.titles(), Strings{"Unable to Read Map Rotations"});
    // Both sizes are those of the first load: a failed read replaces neither the set nor the list.
    EXPECT_EQ(store.rotationList().size(), 2u);
    EXPECT_EQ(store.editingList().size(), 2u);
}

// A file that could not be read may still hold the administrator's other
// rotations (one broken byte is enough): saving must not write over it.
TEST_F(RotationStoreTest, SavingAfterABrokenFileKeepsTheBrokenBytes)
{
    const std::string broken = "<CoDMapRotation><MapRotation><name>Day</name><oops>";
    writeFileText(file(), broken);
    store.loadRotation();
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    store.saveCommand();
    // With no current rotation the save asks for a name. The branch is open on purpose, as the
    // test cares about the old bytes and not about the way to the save.
    if (dialogs.name) {
        EXPECT_TRUE(dialogs.typeName("Evening"));
    }
    bool kept = false;
    // Looks through the whole directory, since the broken bytes may be kept under another name.
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        kept = kept || readFileText(entry.path()) == broken;
    EXPECT_TRUE(kept) << "the unreadable rotation file was written over";
}

// The kept file is named once, later saves just write; when it cannot be kept
// nothing is written (not even the removal of an emptied set) and the mark stays.
TEST_F(RotationStoreTest, TheKeptFileIsNamedAndAFailedKeepWritesNothing)
{
    const std::string broken = "<CoDMapRotation><oops>";
    writeFileText(file(), broken);
    store.loadRotation();
    store.newRotationNamed("Day");
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    // Drops the alert of the failed load, so that the one counted below comes from the save.
    alerts.shown.clear();
    ASSERT_TRUE(store.saveUIChanges("Day"));
    ASSERT_EQ(alerts.shown.size(), 1u);
    const auto kept = alerts.shown[0].text;
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // Two files: the newly written one and the kept copy. The alert has to contain the copy's name
    // so that the user can find it.
    ASSERT_EQ(names.size(), 2u);
    for (const auto &name : names)
        if (name != MapRotationTraits::kFileName) {
            EXPECT_NE(kept.find(name), std::string::npos) << kept;
            EXPECT_EQ(readFileText(dir.path() / name), broken);
        }
    // The file now holds what the store wrote, so this save has nothing to keep and adds no alert.
    ASSERT_TRUE(store.saveUIChanges("Day"));
    EXPECT_EQ(alerts.shown.size(), 1u);

    // Breaking the file again and loading it brings back the need to keep it, although this store
    // has kept one before.
    writeFileText(file(), broken);
    store.loadRotation();
    // With the names for a kept copy taken, the broken file cannot be put aside, and the save must
    // fail before it writes anything.
    test::takeEveryKeptName(file());
    store.addToRotationMap("Array", "Domination");
    alerts.shown.clear();
    EXPECT_FALSE(store.saveUIChanges("Day"));
    EXPECT_TRUE(store.unsavedChanges());
    // Deleting the last rotation would normally remove the file. Here that is refused too, which
    // gives the second of the two alerts below.
    store.deleteRotationNamed("Day");
    EXPECT_EQ(readFileText(file()), broken);
    EXPECT_EQ(alerts.titles(), (Strings{"Unable to Save Map Rotations", "Unable to Save Map Rotations"}));
}

TEST_F(RotationStoreTest, AMissingFileHasNothingToKeep)
{
    store.loadRotation();
    store.newRotationNamed("Day");
    ASSERT_TRUE(store.saveUIChanges("Day"));
    EXPECT_TRUE(alerts.shown.empty());
    // Counts the directory's entries: the rotation file alone, with no copy beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(RotationStoreTest, NewRotationIsCurrentAndReachesTheFileOnlyWhenSaved)
{
    store.newRotationCommand();
    ASSERT_TRUE(dialogs.name);
    // The New sheet cuts the blanks at both ends, so the rotation is called Evening. Save As, in
    // contrast, stores a name as typed.
    EXPECT_TRUE(dialogs.typeName("  Evening "));
    EXPECT_EQ(store.labelText(), "Rotation: Evening");
    // Creating a rotation changes the label and the current name, but the disk is not touched
    // before the save.
    EXPECT_FALSE(std::filesystem::exists(file()));
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    EXPECT_TRUE(store.unsavedChanges());
    store.saveCommand();
    EXPECT_FALSE(store.unsavedChanges());
    EXPECT_EQ(storedNames(), Strings{"Evening"});
}

TEST_F(RotationStoreTest, NamesInUseAreRefusedAndTheSheetStaysOpen)
{
    loadDayAndNight();
    store.newRotationCommand();
    // The leading blank does not make this a new name: it is cut before the look-up, and the alert
    // quotes the name without it.
    EXPECT_FALSE(dialogs.typeName(" Day"));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Unable to Add New Map Rotation");
    EXPECT_EQ(alerts.shown[0].text, "Map Rotation 'Day' already exists!");
    EXPECT_TRUE(dialogs.name);

    // Save As refuses the current rotation's own name too.
    dialogs.cancelName();
    store.saveAsCommand();
    EXPECT_FALSE(dialogs.typeName("Night"));
    // Called directly, without a sheet, the same clash is reported under another title and wording
    // than the sheet uses.
    store.newRotationNamed("Day");
    EXPECT_EQ(alerts.shown.back().title, "Unable to Create Map Rotation");
    EXPECT_EQ(alerts.shown.back().text, "The map rotation named 'Day' already exists!");
    store.deleteRotationNamed("Nope");
    EXPECT_EQ(alerts.shown.back().text, "The map rotation named 'Nope' does not exist!");
}

// The look-up ignores the blanks at the ends of both names, so no spelling
// of an existing name replaces it.
TEST_F(RotationStoreTest, SaveAsRefusesEveryNameThatDiffersOnlyInEndBlanks)
{
    loadDayAndNight();
    store.saveAsCommand();
    // Stored with its blanks, so the key in the set is the name as typed, while later look-ups
    // ignore them.
    ASSERT_TRUE(dialogs.typeName(" Late "));
    // Makes the editing list differ from the stored rotation: three entries against two. A refused
    // name that was saved after all would show in the count at the end.
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    for (const char *typed : {" Late ", "Late", "Late  ", "\tLate", " Day "}) {
        store.saveAsCommand();
        EXPECT_FALSE(dialogs.typeName(typed)) << '"' << typed << '"';
        dialogs.cancelName();
    }
    // Still two entries, so none of the five attempts wrote the edited list over the rotation.
    EXPECT_EQ(RotationFile<MapRotationTraits>::read(file()).rotations.at(" Late ").rotationList.size(), 2u);
    EXPECT_EQ(alerts.shown.back().text, "Map Rotation 'Day' already exists!");
}

TEST_F(RotationStoreTest, SaveAsKeepsTheOldRotationAndStoresTheNameAsTyped)
{
    loadDayAndNight();
    // This third entry goes to the new rotation alone: Night keeps its two, and the list saved
    // under the new name has three.
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    store.saveAsCommand();
    EXPECT_TRUE(dialogs.typeName(" Late "));
    EXPECT_EQ(current(), " Late ");
    EXPECT_EQ(store.rotationList().at("Night").rotationList.size(), 2u);
    EXPECT_EQ(store.rotationList().at(" Late ").rotationList.size(), 3u);
    // Later edits belong to the new rotation only.
    store.deleteAllItems();
    // Save As made the new name current, so this save goes there without asking, and an empty list
    // is a valid rotation to store.
    store.saveCommand();
    EXPECT_EQ(RotationFile<MapRotationTraits>::read(file()).rotations.at("Night").rotationList.size(), 2u);
    EXPECT_TRUE(RotationFile<MapRotationTraits>::read(file()).rotations.at(" Late ").rotationList.empty());
}

TEST_F(RotationStoreTest, DeletingTheCurrentRotationEmptiesTheListAndTheLastRemovesTheFile)
{
    loadDayAndNight();
    store.deleteRotationCommand();
    ASSERT_TRUE(dialogs.list);
    EXPECT_EQ(dialogs.list->sheet.names, (Strings{"Day", "Night"}));
    // Night is current, so deleting it also empties the editing list and clears the label. The
    // change reaches the file at once, without a separate save.
    dialogs.choose({"Night"});
    EXPECT_TRUE(store.editingList().empty());
    EXPECT_EQ(store.labelText(), "Rotation: Unnamed");
    EXPECT_EQ(storedNames(), Strings{"Day"});
    store.deleteRotationNamed("Day");
    // An emptied set is not written as an empty document; the file itself is removed.
    EXPECT_FALSE(std::filesystem::exists(file()));
    // Save with no current rotation asks for a name.
    store.saveCommand();
    EXPECT_TRUE(dialogs.name);
}

TEST_F(RotationStoreTest, DeletingAnotherRotationKeepsTheEditedList)
{
    loadDayAndNight();
    // The unsaved entry makes three, and the count below shows that removing Day neither reloads
    // nor trims the list of Night.
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    store.deleteRotationNamed("Day");
    EXPECT_EQ(store.editingList().size(), 3u);
    EXPECT_TRUE(store.unsavedChanges());
    EXPECT_EQ(current(), "Night");
}

TEST_F(RotationStoreTest, ALoadKeepsAnEditedListAndReplacesOnlyTheSet)
{
    loadDayAndNight();
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    MapRotationFileSet set;
    set["Night"] = {"Night", {}};
    set["Other"] = {"Other", {}};
    // The file changes behind the store's back: Night is now empty there and Other is new.
    writeFileText(file(), RotationFile<MapRotationTraits>::write(set));
    store.loadRotation();
    EXPECT_EQ(store.editingList().size(), 3u);
    EXPECT_TRUE(store.unsavedChanges());
    // The set did follow the file, so Other can be opened, while the three edited entries were not
    // exchanged for the empty Night.
    EXPECT_EQ(store.rotationList().count("Other"), 1u);
}

TEST_F(RotationStoreTest, AFailedWriteKeepsTheMarkAndTheNextOpenStillAsks)
{
    loadDayAndNight();
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    writer.failing = true;
    // The return value tells the caller that nothing was saved, and the alert carries the writer's
    // own error text.
    EXPECT_FALSE(store.saveUIChanges("Night"));
    ASSERT_EQ(alerts.titles(), Strings{"Unable to Save Map Rotations"});
    EXPECT_NE(alerts.shown[0].text.find("No space left on device"), std::string::npos);
    EXPECT_TRUE(store.unsavedChanges());
    // The file still has the two entries from the set-up, without the added third.
    EXPECT_EQ(RotationFile<MapRotationTraits>::read(file()).rotations.at("Night").rotationList.size(), 2u);

    // Yes to the question, the write fails again: the Open sheet does not open.
    store.openRotationCommand();
    dialogs.answer(QuestionAnswer::Yes);
    EXPECT_EQ(alerts.titles(), (Strings{"Unable to Save Map Rotations", "Unable to Save Map Rotations"}));
    // Going on to Open would replace the list and lose edits that exist nowhere else, so a failed
    // save ends the command.
    EXPECT_FALSE(dialogs.list);
    EXPECT_TRUE(store.unsavedChanges());
}

TEST_F(RotationStoreTest, UnsavedChangesAnsweredYesSaveUnderTheCurrentName)
{
    loadDayAndNight();
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    store.openRotationCommand();
    ASSERT_TRUE(dialogs.question);
    EXPECT_EQ(dialogs.question->sheet.title, "Unsaved Changes to Map Rotation");
    EXPECT_EQ(dialogs.question->sheet.text,
              "You have made changes in the Map Rotation which have not been saved.\n\nDo you want to save them?");
    EXPECT_EQ(dialogs.question->sheet.cancelButton, "Cancel");
    // Night is the current name, so Yes saves at once without a name sheet, and the Open sheet
    // follows within the same answer.
    dialogs.answer(QuestionAnswer::Yes);
    EXPECT_EQ(RotationFile<MapRotationTraits>::read(file()).rotations.at("Night").rotationList.size(), 3u);
    ASSERT_TRUE(dialogs.list);
    dialogs.choose({"Day"});
    // Choosing Day brings its own entry into the list; the three entries of Night are already in
    // the file.
    EXPECT_EQ(store.editingList(), (Entries{{"Nuketown", "Team Deathmatch"}}));
}

// "No" lets the edits go only when the sheet that follows replaces the list;
// a sheet closed without a choice leaves the edits marked, so the next New,
// Open or quit still asks. Cancel leaves everything and opens no sheet.
TEST_F(RotationStoreTest, UnsavedChangesAnsweredNoAreDroppedOnlyWhenTheSheetConfirms)
{
    loadDayAndNight();
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    store.newRotationCommand();
    dialogs.answer(QuestionAnswer::Cancel);
    EXPECT_FALSE(dialogs.name);
    EXPECT_TRUE(store.unsavedChanges());

    store.newRotationCommand();
    dialogs.answer(QuestionAnswer::No);
    // After No the New sheet did open, but it is closed without a name, so nothing has replaced
    // the edits yet.
    dialogs.cancelName();
    store.openRotationCommand();
    dialogs.answer(QuestionAnswer::No);
    // Closes the Open sheet without a choice. The list still has its three entries and its mark
    // after both rounds.
    dialogs.choose({});
    EXPECT_EQ(store.editingList().size(), 3u);
    EXPECT_TRUE(store.unsavedChanges());

    store.openRotationCommand();
    // The question comes again because the two earlier answers of No did not clear the mark.
    ASSERT_TRUE(dialogs.question);
    dialogs.answer(QuestionAnswer::No);
    // The choice is what gives up the edits: Day's entry takes the place of the list, and the mark
    // goes with it.
    dialogs.choose({"Day"});
    EXPECT_EQ(store.editingList(), (Entries{{"Nuketown", "Team Deathmatch"}}));
    EXPECT_FALSE(store.unsavedChanges());

    store.addToRotationMap("Array", "Domination");
    store.newRotationCommand();
    dialogs.answer(QuestionAnswer::No);
    EXPECT_TRUE(dialogs.typeName("Fresh"));
    EXPECT_TRUE(store.editingList().empty());
    EXPECT_FALSE(store.unsavedChanges());
    // The dropped entry reached neither Day in the file nor the new rotation: Day has its one
    // entry from the set-up.
    EXPECT_EQ(RotationFile<MapRotationTraits>::read(file()).rotations.at("Day").rotationList.size(), 1u);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(RotationStoreTest, YesWithoutANameContinuesOnlyAfterTheSaveAsSheet)
{
    // There are edits but no named rotation, so Yes cannot save before a name is given.
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    store.newRotationCommand();
    dialogs.answer(QuestionAnswer::Yes);
    ASSERT_TRUE(dialogs.name);
    EXPECT_EQ(dialogs.name->sheet.title, "Save Map Rotation As");
    EXPECT_EQ(dialogs.opened.size(), 2u); // the question, then Save As; the New sheet waits
    EXPECT_EQ(store.editingList().size(), 1u);
    // Giving the name saves the list and then resumes the waiting command, so the next sheet to
    // appear is that of New.
    EXPECT_TRUE(dialogs.typeName("Kept"));
    EXPECT_EQ(store.rotationList().at("Kept").rotationList, (Entries{{"Nuketown", "Team Deathmatch"}}));
    ASSERT_TRUE(dialogs.name);
    EXPECT_EQ(dialogs.name->sheet.title, "New Map Rotation");

    // Cancelling that Save As sheet instead stops the command and keeps the mark.
    dialogs.cancelName();
    store.addToRotationMap("Array", "Domination");
    store.openRotationNamed("");
    store.addToRotationMap("Array", "Domination");
    store.openRotationCommand();
    dialogs.answer(QuestionAnswer::Yes);
    dialogs.cancelName();
    EXPECT_FALSE(dialogs.list);
    EXPECT_TRUE(store.unsavedChanges());
}

TEST_F(RotationStoreTest, ClosingWithUnsavedChangesAsksYesNoCancel)
{
    loadDayAndNight();
    std::vector<bool> outcomes;
    const auto record = [&](bool mayClose) { outcomes.push_back(mayClose); };
    // Without unsaved edits the callback runs at once with true, and no question is shown.
    store.settleBeforeClose(record);
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_FALSE(dialogs.question);

    store.addToRotationMap("Nuketown", "Team Deathmatch");
    store.settleBeforeClose(record);
    ASSERT_TRUE(dialogs.question);
    EXPECT_EQ(dialogs.question->sheet.title, "Unsaved Changes to Map Rotation");
    // Cancel reports false, so the program stays open. The edits remain marked, and the next
    // attempt therefore asks again.
    dialogs.answer(QuestionAnswer::Cancel);
    store.settleBeforeClose(record);
    dialogs.answer(QuestionAnswer::Yes);
    // One outcome for each attempt: nothing to save, cancelled, saved.
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(RotationFile<MapRotationTraits>::read(file()).rotations.at("Night").rotationList.size(), 3u);

    writer.failing = true;
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    store.settleBeforeClose(record);
    dialogs.answer(QuestionAnswer::Yes);
    EXPECT_FALSE(outcomes.back()); // the edits could not be written: stay open
}

TEST_F(RotationStoreTest, EntriesAreDeletedAndReorderedAsTheTableAsks)
{
    loadDayAndNight();
    store.addToRotationMap("Nuketown", "Team Deathmatch");
    // Adding the entry set the mark. It is cleared here so that the check after the move shows
    // what the move itself does.
    store.setUnsavedChanges(false);
    // Drag rows 0 and 2 to the end; the order changes, the mark does not.
    store.moveEntries({2, 0}, 3);
    EXPECT_EQ(store.editingList(),
              (Entries{{"Cracked", "Search and Destroy"}, {"Array", "Domination"}, {"Nuketown", "Team Deathmatch"}}));
    // The selection follows the moved rows to their new places, so a second drag would take the
    // same entries.
    EXPECT_EQ(store.selection(), (std::set<std::size_t>{1, 2}));
    EXPECT_FALSE(store.unsavedChanges());
    // With true the row goes up by one: Nuketown changes places with Array at 1. Row 0 has no
    // place above it, so the next call returns false.
    EXPECT_TRUE(store.moveEntry(2, true));
    EXPECT_FALSE(store.moveEntry(0, true));
    EXPECT_EQ(store.editingList()[1].map, "Nuketown");
    // The moves left the mark clear, yet the save writes the list all the same, so the new order
    // gets into the file.
    store.saveCommand();
    EXPECT_EQ(RotationFile<MapRotationTraits>::read(file()).rotations.at("Night").rotationList[1].map, "Nuketown");

    store.setSelection({});
    // An empty selection removes no row but still sets the mark.
    store.deleteSelectedItems();
    EXPECT_TRUE(store.unsavedChanges());
    store.setSelection({0, 2});
    // Both indices refer to the list before the deletion: Cracked at 0 and Array at 2 go, and
    // Nuketown between them stays.
    store.deleteSelectedItems();
    EXPECT_EQ(store.editingList(), (Entries{{"Nuketown", "Team Deathmatch"}}));
    // The stored rotation is untouched until saved.
    EXPECT_EQ(store.rotationList().at("Night").rotationList.size(), 3u);
}

} // namespace
} // namespace vx::test

namespace vx::test {
namespace {

// The same store over the message traits: its own file, key and wording, and
// in-place edits count as changes.
TEST(MessageRotationStore, UsesItsOwnNamesAndMarksInPlaceEdits)
{
    TempDir dir;
    AtomicFileWriter writer;
    MemoryPreferences prefs;
    FakeAlerts alerts;
    FakeDialogs dialogs;
    // Built straight from the template with the message traits, so the names checked below come
    // from those traits.
    RotationStore<MessageRotationTraits> store(dir.path() / MessageRotationTraits::kFileName, writer, prefs, alerts,
                                               dialogs);
    store.newRotationNamed("Welcome");
    store.addEntry({"^2Hello", "30"});
    store.saveCommand();
    // The save leaves the current name under the message side's own key, so the map rotation's
    // remembered name is not disturbed.
    EXPECT_EQ(prefs.stringValue("currentMessageRotationName"), "Welcome");
    const std::string text = readFileText(dir.path() / "Vantorelix.exe.msgrotate");
    // The blank after the element name is part of the match, because the namespace attributes
    // follow it in the root element.
    EXPECT_NE(text.find("<CoDMessageRotation "), std::string::npos);
    EXPECT_NE(text.find("<MessageRotationInst><message>^2Hello</message><duration>30</duration>"), std::string::npos);

    // The change comes after the save and touches the text alone, so the mark seen next is due to
    // the replacement.
    store.replaceEntry(0, {"^2Hello again", "30"});
    EXPECT_TRUE(store.unsavedChanges());
    store.newRotationCommand();
    ASSERT_TRUE(dialogs.question);
    EXPECT_EQ(dialogs.question->sheet.title, "Unsaved Changes to Message Rotation");
    dialogs.answer(QuestionAnswer::No);
    // Answering No led on to the New sheet, which refuses the name of the rotation just saved.
    EXPECT_FALSE(dialogs.typeName("Welcome"));
    EXPECT_EQ(alerts.shown.back().text, "Message Rotation 'Welcome' already exists!");
}

} // namespace
} // namespace vx::test
