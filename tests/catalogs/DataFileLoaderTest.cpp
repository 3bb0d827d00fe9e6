/*
 * Checks how the loader chooses between the copy of a data file shipped with the program and the
 * user's own copy, and what it reports when neither will do. Tests write files with chosen
 * contents, times and permissions into temporary folders, then call refreshUserCopy for the choice
 * alone or open for the parsed document. They judge the outcome by the returned value, the bytes
 * left on disk, the recorded alerts and the count of quit requests. File time decides for every
 * kind tested, maps copies must also carry the required version, and the last test follows the
 * same path through CatalogData and CoDSettings.
 */
#include "CatalogFixtures.h"

#include "catalogs/CatalogData.h"
#include "catalogs/CoDSettings.h"
#include "catalogs/DataFileLoader.h"
#include "fakes/KeptNames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vx::test {
namespace {

namespace fs = std::filesystem;
using Refresh = DataFileLoader::Refresh;

// The two texts differ only in the name, so comparing the user file with one of them shows which
// copy survived a refresh.
const std::string kShipped = "<data><version>1</version><Gametype><name>Shipped</name></Gametype></data>";
const std::string kEdited = "<data><version>1</version><Gametype><name>Edited</name></Gametype></data>";

// The version goes in exactly as given, so a caller can pass "4.0 " to get a trailing space inside
// the element.
std::string mapsWithVersion(const std::string &version)
{
    return "<data><version>" + version + "</version><Map><name>Nuketown</name></Map></data>";
}

// Each TEST_F gets a new fixture, so alerts and quits start empty; a test that checks several
// cases has to reset them itself between the cases.
class DataFileLoaderTest : public ::testing::Test {
protected:
    DataFileLoader loader{dirs.paths, alerts, [this] { ++quits; }};

    // Shipped copy at time 0, user copy (when given) at `userTime`.
    void prepare(const DataFile &file, const std::string &shipped, const std::string *user, int userTime)
    {
        writeFileText(dirs.shipped(file.shippedName), shipped);
        // The time is set after the write because writing stamps the file with the current time.
        // The user copy below follows the same order.
        fs::last_write_time(dirs.shipped(file.shippedName), fileTime(0));
        // Without a user text the user path is left as it is: a copy from an earlier call is not
        // removed.
        if (user) {
            writeFileText(dirs.user(file.userName), *user);
            fs::last_write_time(dirs.user(file.userName), fileTime(userTime));
        }
    }

    CatalogPaths dirs;
    FakeAlerts alerts;
    int quits = 0;
};

TEST_F(DataFileLoaderTest, FirstStartCopiesTheShippedCopyWithItsTime)
{
    const DataFile file = data_files::gametypes();
    prepare(file, kShipped, nullptr, 0);
    // As installed: read-only, readable by everyone.
    fs::permissions(dirs.shipped(file.shippedName),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // Copied means there was no user copy yet. Overwriting an existing one answers Replaced,
    // leaving it answers Kept.
    EXPECT_EQ(loader.refreshUserCopy(file), Refresh::Copied);
    const fs::path user = dirs.user("Vantorelix.exe.gametypes");
    EXPECT_EQ(readFileText(user), kShipped);
    // The shipped time has to be carried over. A copy stamped with the moment of copying would
    // count as newer than a later shipped file dated before that moment, and the time rule would
    // keep the old contents.
    EXPECT_EQ(fs::last_write_time(user), fileTime(0));
    // The shipped file was made read-only above, so the copy must not take over its mode. A
    // read-only user copy is left alone by later refreshes, and no newer shipped file could then
    // replace it.
    EXPECT_TRUE(isWritableFile(user));
    // The administrator's alone, as every file the console writes.
    EXPECT_EQ(fs::status(user).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Equal times from now on: the copy stays.
    EXPECT_EQ(loader.refreshUserCopy(file), Refresh::Kept);
}

TEST_F(DataFileLoaderTest, TheTimeRuleDecidesWhichCopyIsUsed)
{
    struct Case {
        const char *name;
        int userTime;
        Refresh expected;
        // A reference is enough, since the table names only the two constants above, which outlive
        // it.
        const std::string &contents;
    };
    const Case cases[] = {
        {"user copy changed later", 10, Refresh::Kept, kEdited},
        {"equal times", 0, Refresh::Kept, kEdited},
        {"shipped copy newer", -10, Refresh::Replaced, kShipped},
    };
    // The cases share one folder, but prepare rewrites both files and both times, so no case
    // depends on the one before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DataFile file = data_files::gametypes();
        prepare(file, kShipped, &kEdited, c.userTime);
        EXPECT_EQ(loader.refreshUserCopy(file), c.expected);
        EXPECT_EQ(readFileText(dirs.user(file.userName)), c.contents);
        // The replacement must take the shipped time 0 in place of its old -10. Otherwise it would
        // still look older, and the second refresh below would replace it again.
        if (c.expected == Refresh::Replaced) {
            EXPECT_EQ(fs::last_write_time(dirs.user(file.userName)), fileTime(0));
        }
        // A second load changes nothing more.
        EXPECT_EQ(loader.refreshUserCopy(file), Refresh::Kept);
    }
}

TEST_F(DataFileLoaderTest, AReadOnlyUserCopyIsUsedUnchanged)
{
    // Both kinds are tried because different rules speak against the user copy: it is older than
    // the shipped one (-10 against 0), and for maps its version 3.0 is also wrong. Being read-only
    // outweighs both.
    for (const DataFile &file : {data_files::gametypes(), data_files::maps()}) {
        SCOPED_TRACE(file.userName);
        const std::string old = mapsWithVersion("3.0");
        prepare(file, mapsWithVersion("4.0"), &old, -10);
        // The permission is taken away last, since prepare must first be able to write the file.
        fs::permissions(dirs.user(file.userName), fs::perms::owner_read);
        EXPECT_EQ(loader.refreshUserCopy(file), Refresh::Kept);
        EXPECT_EQ(readFileText(dirs.user(file.userName)), old);
    }
}

TEST_F(DataFileLoaderTest, AMapsCopyOfAnotherVersionIsReplaced)
{
    struct Case {
        const char *name;
        std::string userCopy;
        Refresh expected;
    };
    // The version is compared as text, not as a number: "4" and "4.0 " both differ from "4.0".
    // With several version elements the last one decides, so 3 followed by 4.0 is kept. The last
    // case contains the right version but its root element is never closed, so it does not parse
    // and the version does not save it.
    const Case cases[] = {
        {"exactly 4.0", mapsWithVersion("4.0"), Refresh::Kept},
        {"the last version counts", "<d><version>3</version><version>4.0</version></d>", Refresh::Kept},
        {"trailing space", mapsWithVersion("4.0 "), Refresh::Replaced},
        {"4", mapsWithVersion("4"), Refresh::Replaced},
        {"no version", "<d><Map><name>A</name></Map></d>", Refresh::Replaced},
        {"not XML", "<d><version>4.0</version>", Refresh::Replaced},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DataFile file = data_files::maps();
        // With the user copy at 10 and the shipped one at 0 the time rule alone would keep every
        // case, so a Replaced can only come from the version check.
        prepare(file, mapsWithVersion("4.0"), &c.userCopy, 10); // the user copy is newer
        EXPECT_EQ(loader.refreshUserCopy(file), c.expected);
    }
    // The version rule is for maps only.
    const DataFile gametypes = data_files::gametypes();
    const std::string noVersion = "<d/>";
    // The same text at the same time would be replaced as a maps copy, as the "no version" case
    // shows.
    prepare(gametypes, kShipped, &noVersion, 10);
    EXPECT_EQ(loader.refreshUserCopy(gametypes), Refresh::Kept);
}

TEST_F(DataFileLoaderTest, OnlyTheUserCopyIsUsedWithoutAnyAlert)
{
    const DataFile file = data_files::gametypes();
    // Nothing is written to the shipped path, so there is no time to compare with; an existing
    // user copy is enough for open to succeed.
    writeFileText(dirs.user(file.userName), kEdited);
    const auto document = loader.open(file);
    ASSERT_TRUE(document);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(readFileText(dirs.user(file.userName)), kEdited);
}

TEST_F(DataFileLoaderTest, MissingFilesAlertAndQuit)
{
    // Neither copy exists for any of these files. The text names the kind of file only, so the
    // ranked settings file appears as 'gamesettings'.
    struct Case {
        DataFile file;
        const char *text;
    };
    const Case cases[] = {
        {data_files::gametypes(),
         "Unable to find a valid 'gametypes' file to load.\n\n- You need to re-download this application."},
        {data_files::settings(true),
         "Unable to find a valid 'gamesettings' file to load.\n\n- You need to re-download this application."},
        {data_files::maps(), "Unable to find a valid 'maps' file to load.\n\n- You need to re-download this application."},
    };
    for (const auto &c : cases) {
        // Both records belong to the fixture and would add up over the loop, making the counts of
        // one below wrong from the second case on.
        alerts.shown.clear();
        quits = 0;
        EXPECT_FALSE(loader.open(c.file));
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].title, "Required File is Missing");
        EXPECT_EQ(alerts.shown[0].text, c.text);
        EXPECT_EQ(quits, 1);
    }
}

TEST_F(DataFileLoaderTest, AFileThatDoesNotParseShowsTheParserError)
{
    const DataFile file = data_files::gametypes();
    // Only the shipped copy holds the broken text, yet the alert below has to name the user copy,
    // which is the one being opened.
    prepare(file, "<data><Gametype>", nullptr, 0);
    EXPECT_FALSE(loader.open(file));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, data_files::kUnreadableTitle);
    EXPECT_NE(alerts.shown[0].text.find("Vantorelix.exe.gametypes"), std::string::npos);
    // A file that exists but cannot be parsed is reported without a quit request; only a missing
    // one ends the program.
    EXPECT_EQ(quits, 0);
}

// A pipe at the user path used to stall the load for good and a link to
// /dev/zero to read until memory ran out; a maps copy of that kind is replaced
// like any copy without the required version.
// A maps copy broken by hand used to be replaced silently, its bytes gone.
TEST_F(DataFileLoaderTest, ABrokenMapsCopyIsKeptAsideWithAnAlertBeforeItIsReplaced)
{
    const DataFile maps = data_files::maps();
    // The text breaks off inside the name, so it cannot be parsed, although it carries version 4.0
    // and is newer than the shipped copy.
    const std::string broken = "<d><version>4.0</version><Map><name>Mine";
    prepare(maps, mapsWithVersion("4.0"), &broken, 10);
    EXPECT_EQ(loader.refreshUserCopy(maps), Refresh::Replaced);
    EXPECT_EQ(readFileText(dirs.user(maps.userName)), mapsWithVersion("4.0"));
    std::vector<std::string> kept;
    // The end of the kept name is not known in advance, so whatever lies beside the user copy is
    // collected and must be exactly one file.
    for (const auto &entry : fs::directory_iterator(dirs.paths.dataFolder()))
        if (entry.path().filename() != maps.userName)
            kept.push_back(entry.path().filename().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].starts_with(maps.userName + ".unreadable-")) << kept[0];
    // The kept file must hold the broken bytes unchanged, since the user copy now has the shipped
    // text and this is the only place left with the administrator's work.
    EXPECT_EQ(readFileText(dirs.paths.dataFolder() / kept[0]), broken);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, data_files::kUnreadableTitle);
    EXPECT_NE(alerts.shown[0].text.find(kept[0]), std::string::npos) << alerts.shown[0].text;

    // A readable copy of another version is no broken one: replaced, nothing kept.
    alerts.shown.clear();
    const std::string older = mapsWithVersion("3");
    prepare(maps, mapsWithVersion("4.0"), &older, 10);
    EXPECT_EQ(loader.refreshUserCopy(maps), Refresh::Replaced);
    EXPECT_TRUE(alerts.shown.empty());

    // When it cannot be kept it stays, and opening it reports why.
    prepare(maps, mapsWithVersion("4.0"), &broken, 10);
    // With no name left to keep the broken bytes under, replacing the copy would destroy them, so
    // the refresh must answer Kept and say so in its alert.
    takeEveryKeptName(dirs.user(maps.userName));
    EXPECT_EQ(loader.refreshUserCopy(maps), Refresh::Kept);
    EXPECT_EQ(readFileText(dirs.user(maps.userName)), broken);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].text.find("not replaced"), std::string::npos) << alerts.shown[0].text;
}

// A maps copy nobody may read used to stay, and every start reported it
// unreadable; it is kept aside and replaced like a damaged one, while a
// copy that is only read-only stays the administrator's.
TEST_F(DataFileLoaderTest, AMapsCopyWithoutReadPermissionIsKeptAsideAndReplaced)
{
    const DataFile maps = data_files::maps();
    // The added XML comment makes the bytes differ from the shipped text while the copy stays
    // valid, newer and of version 4.0. Only the missing read permission can therefore cause the
    // replacement.
    const std::string mine = mapsWithVersion("4.0") + "<!-- mine -->";
    prepare(maps, mapsWithVersion("4.0"), &mine, 10);
    // Write permission stays, so the rule that leaves read-only copies alone does not apply here.
    fs::permissions(dirs.user(maps.userName), fs::perms::owner_write);

    EXPECT_EQ(loader.refreshUserCopy(maps), Refresh::Replaced);
    EXPECT_EQ(readFileText(dirs.user(maps.userName)), mapsWithVersion("4.0"));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].text.find("permission denied"), std::string::npos) << alerts.shown[0].text;
    EXPECT_NE(alerts.shown[0].text.find(".unreadable-"), std::string::npos) << alerts.shown[0].text;

    alerts.shown.clear();
    prepare(maps, mapsWithVersion("4.0"), &mine, 10);
    // Now the reverse: readable but not writable. The same contents are kept, without an alert,
    // and can be opened.
    fs::permissions(dirs.user(maps.userName), fs::perms::owner_read);
    EXPECT_EQ(loader.refreshUserCopy(maps), Refresh::Kept);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(loader.open(maps));
}

TEST_F(DataFileLoaderTest, AUserCopyThatIsNotAPlainFileIsNotReadButReported)
{
    // Shipped long ago, so the time rule keeps whatever is at the user path.
    auto shipLongAgo = [this](const DataFile &file, const std::string &text) {
        prepare(file, text, nullptr, 0);
        // Overrides the time 0 set by prepare with one second after the Unix epoch, because the
        // pipe and /dev/zero below have times the test does not choose and must count as newer.
        fs::last_write_time(dirs.shipped(file.shippedName),
                            std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(1)));
    };
    const DataFile gametypes = data_files::gametypes();
    shipLongAgo(gametypes, kShipped);
    // Opening a pipe for reading normally waits until a writer appears, and none ever does here.
    // The loader must recognise the kind of file before such an open, or this test would hang.
    ASSERT_EQ(::mkfifo(dirs.user(gametypes.userName).c_str(), 0600), 0);
    EXPECT_FALSE(loader.open(gametypes));

    const DataFile maps = data_files::maps();
    shipLongAgo(maps, mapsWithVersion("4.0"));
    fs::create_symlink("/dev/zero", dirs.user(maps.userName));
    // Maps differ from the other two files: without a readable version 4.0 the copy is replaced at
    // once. The link itself has to go, since text written through it to /dev/zero would be lost
    // and the check below could not read it back.
    EXPECT_EQ(loader.refreshUserCopy(maps), Refresh::Replaced);
    EXPECT_EQ(readFileText(dirs.user(maps.userName)), mapsWithVersion("4.0"));

    const DataFile settings = data_files::settings(true);
    shipLongAgo(settings, kShipped);
    fs::create_symlink("/dev/zero", dirs.user(settings.userName));
    EXPECT_FALSE(loader.open(settings));

    // One alert comes from opening the pipe and one from opening the settings link; replacing the
    // maps link adds none.
    ASSERT_EQ(alerts.shown.size(), 2u);
    for (const auto &shown : alerts.shown) {
        EXPECT_EQ(shown.title, data_files::kUnreadableTitle);
        EXPECT_NE(shown.text.find("not a regular file"), std::string::npos) << shown.text;
    }
    EXPECT_EQ(quits, 0);
}

TEST_F(DataFileLoaderTest, ARankedConnectLeavesTheUnrankedCopyAlone)
{
    const std::string unranked = "<d><SettingInst><name>Unranked</name></SettingInst></d>";
    const std::string ranked = "<d><SettingInst><name>Ranked</name></SettingInst></d>";
    writeFileText(dirs.shipped("Vantorelix.default.gameSettingsRanked"), ranked);
    writeFileText(dirs.shipped("Vantorelix.default.gameSettingsUnranked"), unranked);
    const std::string oldUnranked = "<d/>";
    writeFileText(dirs.user("Vantorelix.exe.gameSettingsUnranked"), oldUnranked);
    // At -100 this copy is older than the shipped file, so any refresh of it would replace it.
    // Finding "<d/>" unchanged at the end shows that it was never refreshed.
    fs::last_write_time(dirs.user("Vantorelix.exe.gameSettingsUnranked"), fileTime(-100));

    FakeServer server;
    server.ranked = true;
    CatalogData data(dirs.paths, alerts, [] {});
    CoDSettings settings(data, server);
    // Called without an argument, loadSettings takes the ranked or the unranked file according to
    // the server, set to ranked above.
    ASSERT_TRUE(settings.loadSettings());
    EXPECT_EQ(settings.settingsList().count("Ranked"), 1u);
    EXPECT_EQ(readFileText(dirs.user("Vantorelix.exe.gameSettingsRanked")), ranked);
    EXPECT_EQ(readFileText(dirs.user("Vantorelix.exe.gameSettingsUnranked")), oldUnranked);
}

} // namespace
} // namespace vx::test
