/*
 * Checks how scheduled tasks are kept on disk, from the JSON text up to the store that loads and
 * saves it. The text tests write tasks out, parse them back and feed in broken variants, each of
 * which has to fail with a telling reason and no tasks. The store tests use a real temporary
 * folder, so what a save left behind is read from the file itself. Alerts are collected by a fake,
 * which lets a test tell a quiet success from a failure shown to the user.
 */
#include "triggers/TaskFile.h"
#include "triggers/TaskStore.h"

#include "fakes/FakeAlerts.h"
#include "fakes/FailingFileWriter.h"
#include "fakes/FileText.h"
#include "fakes/TempPaths.h"
#include "platform/FileWriter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vx {
namespace {

using test::FakeAlerts;
using test::TempDir;
using Strings = std::vector<std::string>;

// Between them these use three kinds of timing and four kinds of action, with text that is awkward
// to store. The round trip compares every field, so a field that is not written shows up only if a
// task here gives it a value other than its default.
std::vector<Task> sampleTasks()
{
    Task nightly;
    nightly.name = "Nightly restart";
    nightly.hour = 5;
    // Positions 1 to 5 are on, 0 and 6 off. The uneven pattern would show a list that came back
    // shifted or inverted.
    nightly.weekdays = {false, true, true, true, true, true, false};
    nightly.action = TaskAction::MapCommand;
    nightly.argument = "map_restart";
    // Quotes and a backslash have to be escaped in JSON, and the last word is not ASCII, so all of
    // these must survive writing and reading.
    nightly.warnings = {{5, "Restart in {minutes} min"}, {1, "^1Restart \"now\" \\o/ ünï"}};
    Task often;
    // The blanks around the name belong to it and must not be trimmed on the way.
    often.name = "  Ads ";
    often.enabled = false;
    often.when = TaskWhen::EveryMinutes;
    often.everyMinutes = 7;
    often.action = TaskAction::Message;
    often.argument = "Visit ^2example.org";
    Task rotation;
    rotation.name = "Small";
    rotation.when = TaskWhen::MapChange;
    rotation.action = TaskAction::MapRotation;
    rotation.argument = "Small maps";
    Task config;
    config.name = "Config";
    config.action = TaskAction::ConfigFile;
    config.argument = "/srv/night.cfg";
    return {nightly, often, rotation, config};
}

TEST(TaskFile, RoundTripGivesTheTasksBackExactly)
{
    const std::vector<Task> tasks = sampleTasks();
    const std::string text = TaskFile::text(tasks);
    EXPECT_NE(text.find("\"version\": 1"), std::string::npos);
    const auto read = TaskFile::parse(text);
    ASSERT_EQ(read.status, TaskFile::ReadResult::Status::Read) << read.error;
    EXPECT_EQ(read.tasks, tasks);
}

TEST(TaskFile, BadFilesAreUnreadableWithAReason)
{
    // The inside of one valid task, without its braces, so a case can add a single bad field to
    // it.
    const std::string good = R"("name": "A", "when": "every", "everyMinutes": 5, "action": "command", "argument": "status")";
    // Each case pairs a text with a piece of the message it must cause, so a file refused for some
    // other reason still fails the test.
    const struct {
        const char *name;
        std::string text;
        std::string reason;
    } cases[] = {
        {"not json", "{\"version\": 1, ", "no JSON"},
        {"no object", "[1]", "no object"},
        {"newer version", R"({"version": 2, "tasks": []})", "version 2"},
        {"tasks no list", R"({"version": 1, "tasks": {}})", "no list"},
        {"wrong type", R"({"version": 1, "tasks": [{"name": 3, "when": "every", "action": "command"}]})", "string"},
        {"unknown when", R"({"version": 1, "tasks": [{"name": "A", "when": "soon", "action": "command"}]})", "\"when\""},
        {"bad weekday", "{\"version\": 1, \"tasks\": [{" + good + ", \"weekdays\": [7]}]}", "weekday 7"},
        {"out of range", R"({"version": 1, "tasks": [{"name": "A", "when": "every", "everyMinutes": 0, "action": "command", "argument": "x"}]})",
         "every 1 to"},
    };
    for (const auto &each : cases) {
        const auto read = TaskFile::parse(each.text);
        EXPECT_EQ(read.status, TaskFile::ReadResult::Status::Unreadable) << each.name;
        EXPECT_NE(read.error.find(each.reason), std::string::npos) << each.name << ": " << read.error;
        EXPECT_TRUE(read.tasks.empty()) << each.name;
    }
    // The same fragment without the bad weekday gives one task, so the weekday alone was the cause
    // above.
    EXPECT_EQ(TaskFile::parse("{\"version\": 1, \"tasks\": [{" + good + "}]}").tasks.size(), 1u);
}

TEST(TaskFile, FileNamesStayInTheFolderAndApart)
{
    // The colon turns into an underscore and its hexadecimal code, 3A, while the dots of the
    // address stay.
    EXPECT_EQ(TaskFile::fileName("192.0.2.1:28960"), "Vantorelix.tasks.192.0.2.1_3A28960.json");
    // Identities that would climb out of the folder, name another one or grow too long. A thousand
    // slashes at three characters each would make 3000, so escaping alone cannot keep the name
    // below 255.
    for (const std::string &identity : Strings{"../../etc/passwd", "a/b", "..", "x\\y:z", std::string(1000, '/')}) {
        const std::string name = TaskFile::fileName(identity);
        EXPECT_EQ(name.find('/'), std::string::npos) << identity;
        EXPECT_EQ(name.find('\\'), std::string::npos) << identity;
        EXPECT_LT(name.size(), 255u) << identity;
        // A name that equals its own last path component holds no folder part.
        EXPECT_EQ(std::filesystem::path(name).filename().string(), name);
    }
    // If underscores were left as they are, "a:b" would become "a_3Ab" and share a file with the
    // server really called that.
    EXPECT_NE(TaskFile::fileName("a:b"), TaskFile::fileName("a_3Ab"));
    // These differ only in their 401st character, so simply cutting long names off would give both
    // the same file.
    EXPECT_NE(TaskFile::fileName(std::string(400, 'a') + "1"), TaskFile::fileName(std::string(400, 'a') + "2"));
}

class TaskStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from the folder, so it must stay declared after dir.
    std::filesystem::path file = dir.path() / TaskFile::fileName("192.0.2.1:28960");
    AtomicFileWriter writer;
    FakeAlerts alerts;
};

TEST_F(TaskStoreTest, SavedTasksLoadBack)
{
    // There is no file yet, and loading then means no tasks and no alert.
    TaskStore store(file, writer, alerts);
    store.load();
    EXPECT_TRUE(store.tasks().empty());
    ASSERT_TRUE(store.save(sampleTasks()));
    // A second store has nothing in memory, so what it returns can only have come from the file.
    TaskStore again(file, writer, alerts);
    again.load();
    EXPECT_EQ(again.tasks(), sampleTasks());
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(TaskStoreTest, CorruptFileIsKeptAsideBeforeTheNextSave)
{
    const std::string corrupt = "{\"version\": 1, \"tasks\": [ {\"na";
    // The stream is a temporary and closes at the end of this statement, so the whole text is on
    // disk before the load.
    std::ofstream(file) << corrupt;
    TaskStore store(file, writer, alerts);
    store.load();
    ASSERT_EQ(alerts.titles(), std::vector<std::string>{TaskStore::kReadFailedTitle});
    EXPECT_TRUE(store.tasks().empty());
    EXPECT_EQ(test::readFileText(file), corrupt); // nothing written over it yet

    // Saving is the moment the broken file is put aside. The alert that says so is the second one,
    // after the one from loading.
    ASSERT_TRUE(store.save({sampleTasks()[0]}));
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_NE(alerts.shown[1].text.find("It was kept as"), std::string::npos);
    // Exactly one copy must exist, with the broken text unchanged, while the real name now holds
    // the new task.
    std::size_t kept = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().find(".unreadable-") != std::string::npos) {
            ++kept;
            EXPECT_EQ(test::readFileText(entry.path()), corrupt);
        }
    EXPECT_EQ(kept, 1u);
    EXPECT_EQ(TaskFile::read(file).tasks, std::vector<Task>{sampleTasks()[0]});
}

TEST_F(TaskStoreTest, ATaskWithAProblemOrAFailedWriteChangesNothing)
{
    TaskStore store(file, writer, alerts);
    ASSERT_TRUE(store.save(sampleTasks()));
    // A name of blanks only counts as no name; the save is refused and raises the first of the two
    // alerts expected below.
    Task nameless = sampleTasks()[0];
    nameless.name = " ";
    EXPECT_FALSE(store.save({nameless}));
    // The second alert comes from a valid, empty list whose write fails. The store must go on
    // showing the tasks it loaded, in step with the file, instead of the list it could not save.
    test::FailingFileWriter failing;
    TaskStore failingStore(file, failing, alerts);
    failingStore.load();
    EXPECT_FALSE(failingStore.save({}));
    EXPECT_EQ(alerts.titles(), (std::vector<std::string>{TaskStore::kSaveFailedTitle, TaskStore::kSaveFailedTitle}));
    EXPECT_EQ(failingStore.tasks(), sampleTasks());
    EXPECT_EQ(TaskFile::read(file).tasks, sampleTasks());
}

} // namespace
} // namespace vx
