/*
 * Checks the preferences model against the program's real list of preferences, with the values
 * held in memory. Text typed for a key is first checked, then stored as the kind the key calls
 * for, and a change is announced to subscribers by key. The fixture collects those announcements,
 * so the tests can compare what was stored with what was told. Preferences without a group belong
 * to the program itself: they stay out of the window and are left alone when defaults are
 * restored.
 */
#include "overview/ServerOverview.h"
#include "preferences/ConsolePreferences.h"
#include "preferences/PreferencesModel.h"

#include "fakes/MemoryPreferences.h"
#include "maps/MapsController.h"
#include "players/PlayerListController.h"
#include "records/ReasonPresets.h"
#include "records/RecordsOpener.h"
#include "servers/ConnectionController.h"
#include "servers/SavedServerStore.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vx {
namespace {

class PreferencesModelTest : public ::testing::Test {
protected:
    PreferencesModelTest()
    {
        // Registers the defaults with the store, so that a key nobody has set reads as its default
        // in the tests below.
        prefs.registerDefaults(preferenceDefaults(consolePreferences()));
        subscription = model.changed().subscribe([this](const std::string &key) { notices.push_back(key); });
    }
    // The handler writes to notices through this, so it is taken off before the members are
    // destroyed.
    ~PreferencesModelTest() override { model.changed().unsubscribe(subscription); }

    test::MemoryPreferences prefs;
    PreferencesModel model{prefs, consolePreferences()};
    std::vector<std::string> notices;
    SubscriptionId subscription = 0;
};

// A default the window would refuse, or one of the wrong kind, would leave a
// field that cannot be put back by Restore Defaults.
TEST_F(PreferencesModelTest, EveryDefaultIsOfItsKindAndPassesItsOwnCheck)
{
    std::set<std::string> keys;
    for (const auto &description : model.descriptions()) {
        SCOPED_TRACE(description.key);
        // insert reports false in second when the key is already there, which catches a preference
        // listed twice.
        EXPECT_TRUE(keys.insert(description.key).second) << "described twice";
        // The stored kind has to match the declared one. A choice is kept as a string, just like
        // free text.
        switch (description.type) {
        case PreferenceType::Bool:
            EXPECT_TRUE(std::holds_alternative<bool>(description.defaultValue));
            break;
        case PreferenceType::Int:
            EXPECT_TRUE(std::holds_alternative<long long>(description.defaultValue));
            break;
        case PreferenceType::Text:
        case PreferenceType::Choice:
            EXPECT_TRUE(std::holds_alternative<std::string>(description.defaultValue));
            break;
        }
        // A group means the preference has a field in the window, so it also needs a label, and
        // its default has to survive the trip through text. For a default of 30 the field shows
        // "30", which must pass the check and come back as the number 30.
        if (!description.group.empty()) {
            EXPECT_FALSE(description.label.empty());
            const auto checked = model.check(description.key, model.text(description.key));
            EXPECT_EQ(checked.reason, "");
            EXPECT_EQ(checked.value, description.defaultValue);
        }
    }
}

TEST_F(PreferencesModelTest, TheDefaultsAreTheOnesTheModulesRelyOn)
{
    // These values are written out rather than taken from the descriptions, so changing a default
    // by accident fails here.
    EXPECT_EQ(prefs.intValue(kMapCommandTimeoutKey), 30);
    EXPECT_EQ(prefs.intValue(PlayerListController::kAutoUpdateTimeKey), 30);
    EXPECT_FALSE(prefs.boolValue(PlayerListController::kAutoUpdateKey));
    EXPECT_EQ(prefs.stringValue(RecordsOpener::kEngineKey), "sqlite");
    EXPECT_EQ(prefs.stringValue(ReasonPresets::kPreferenceKey), ReasonPresets::defaultText());
    EXPECT_EQ(prefs.stringValue(SavedServerStore::kPassPhraseKey), SavedServerStore::kDefaultPassPhrase);
    EXPECT_FALSE(prefs.boolValue(kTrafficLogKey));
    EXPECT_EQ(prefs.intValue(ServerOverview::kReadSecondsKey), 60);
    EXPECT_FALSE(prefs.boolValue(ServerOverview::kShowAtStartKey));
    // Only what the administrator sets is in the window: the program's own
    // state and the pass phrase are not.
    for (const char *kept : {SavedServerStore::kPassPhraseKey, "currentMessageRotationName"})
        EXPECT_EQ(model.find(kept)->group, "") << kept;
    // The order counts as well as the names, since vectors are compared item by item.
    EXPECT_EQ(model.groups(),
              (std::vector<std::string>{"Connection", "Saved Servers", "Server Overview", "Players", "Maps", "Records", "Messages", "Traffic Log"}));
    // The command wait and the records engine take effect after a restart, while the update
    // interval applies at once.
    EXPECT_EQ(model.find(kMapCommandTimeoutKey)->applied, WhenApplied::AfterRestart);
    EXPECT_EQ(model.find(RecordsOpener::kEngineKey)->applied, WhenApplied::AfterRestart);
    EXPECT_EQ(model.find(PlayerListController::kAutoUpdateTimeKey)->applied, WhenApplied::AtOnce);
}

struct CheckCase {
    const char *name;
    std::string key;
    std::string text;
    // A single "*" means the text must be refused but the wording of the reason is left open.
    std::string reason; // empty: accepted
};

TEST_F(PreferencesModelTest, FieldsAreCheckedAsTyped)
{
    const std::string interval = PlayerListController::kAutoUpdateTimeKey;
    const std::string wholeNumber = "A whole number from 5 to 86400.";
    const std::string twentyOne = [] {
        std::string text;
        for (int i = 0; i < 21; ++i)
            text += "reason " + std::to_string(i) + "\n";
        return text;
    }();
    // The interval is tried at both ends of its range and one step outside: 5 and 86400 pass, 4
    // and 86401 do not. The whole text has to be a number, so a leading blank or a trailing "s" is
    // refused. A number too large for long long is refused with the same reason and not cut down
    // to the maximum.
    const std::vector<CheckCase> cases{
        {"lowest", interval, "5", ""},
        {"highest", interval, "86400", ""},
        {"below", interval, "4", wholeNumber},
        {"above", interval, "86401", wholeNumber},
        {"negative", interval, "-30", wholeNumber},
        {"empty", interval, "", wholeNumber},
        {"blank inside", interval, " 30", wholeNumber},
        {"not a number", interval, "30s", wholeNumber},
        {"past long long", interval, "99999999999999999999", wholeNumber},
        {"map wait from 1", kMapCommandTimeoutKey, "0", "A whole number from 1 to 600."},
        {"engine", RecordsOpener::kEngineKey, "postgresql", ""},
        {"unknown engine", RecordsOpener::kEngineKey, "mysql", "One of \"sqlite\" or \"postgresql\"."},
        {"connection", RecordsOpener::kConnectionKey, "host=db port=5432 dbname=v user=admin", ""},
        {"connection URI", RecordsOpener::kConnectionKey, "postgresql://admin@db/v", ""},
        {"no connection", RecordsOpener::kConnectionKey, "", ""},
        {"connection with password", RecordsOpener::kConnectionKey, "host=db password=x",
         "The PostgreSQL connection for the records holds a password. Remove it from the connection and give it "
         "in the PGPASSWORD environment variable or a password file instead."},
        {"unreadable connection", RecordsOpener::kConnectionKey, "host", "*"},
        {"password file", RecordsOpener::kPasswordFileKey, "/home/admin/.pgpass", ""},
        {"relative password file", RecordsOpener::kPasswordFileKey, ".pgpass",
         "The full path of the file, starting with /."},
        {"web page", ConnectionController::kWebPageKey, "https://example.org/servers", ""},
        {"no web page", ConnectionController::kWebPageKey, "", ""},
        {"not the web", ConnectionController::kWebPageKey, "file:///etc/passwd", "*"},
        {"blank in address", ConnectionController::kWebPageKey, "https://example.org/a b", "*"},
        {"twenty reasons", ReasonPresets::kPreferenceKey, twentyOne.substr(0, twentyOne.rfind("reason 20")), ""},
        {"twenty-one reasons", ReasonPresets::kPreferenceKey, twentyOne, "At most 20 reasons."},
        {"switch", PlayerListController::kAutoUpdateKey, "true", ""},
        {"unknown key", "noSuchPreference", "1", "There is no preference \"noSuchPreference\"."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto checked = model.check(c.key, c.text);
        if (c.reason.empty()) {
            // A check gives either a value or a reason, never both: the accepted cases have an
            // empty reason and a value, the refused ones a reason and no value.
            EXPECT_EQ(checked.reason, "");
            EXPECT_TRUE(checked.value.has_value());
        } else {
            EXPECT_FALSE(checked.value.has_value());
            if (c.reason == "*")
                EXPECT_NE(checked.reason, "");
            else
                EXPECT_EQ(checked.reason, c.reason);
        }
    }
}

TEST_F(PreferencesModelTest, ARefusedTextIsNotStoredAndAnAcceptedOneIsStoredOfItsKind)
{
    const std::string interval = PlayerListController::kAutoUpdateTimeKey;
    // setText returns the reason for a refusal, or an empty string once the value is stored. After
    // a refusal the old 30 stays and no notice goes out.
    EXPECT_EQ(model.setText(interval, "2"), "A whole number from 5 to 86400.");
    EXPECT_EQ(prefs.intValue(interval), 30);
    EXPECT_TRUE(notices.empty());

    EXPECT_EQ(model.setText(interval, "45"), "");
    // Read back as a number, which shows that the typed "45" was not stored as text.
    EXPECT_EQ(prefs.intValue(interval), 45);
    model.setBool(PlayerListController::kAutoUpdateKey, true);
    EXPECT_TRUE(prefs.boolValue(PlayerListController::kAutoUpdateKey));
    EXPECT_EQ(model.setText(RecordsOpener::kEngineKey, "postgresql"), "");
    EXPECT_EQ(prefs.stringValue(RecordsOpener::kEngineKey), "postgresql");
    // One notice for each change, in the order the changes were made. The refused "2" is not among
    // them.
    EXPECT_EQ(notices, (std::vector<std::string>{interval, PlayerListController::kAutoUpdateKey,
                                                 RecordsOpener::kEngineKey}));

    // The same value again is no change: nothing restarts for it.
    notices.clear();
    EXPECT_EQ(model.setText(interval, "45"), "");
    EXPECT_TRUE(notices.empty());
}

TEST_F(PreferencesModelTest, RestoreDefaultsPutsBackWhatTheWindowShowsAndTellsOnlyWhatChanged)
{
    // Two preferences from the window are moved off their defaults. The other fields still hold
    // theirs, so restoring must not announce them.
    model.setText(MapsController::kAutoupdateMapsIntervalKey, "90");
    model.setText(RecordsOpener::kConnectionKey, "host=db");
    // What the program keeps for itself is no preference to restore.
    prefs.setString(SavedServerStore::kPassPhraseKey, "chosen");
    prefs.setString("currentMessageRotationName", "Evening");
    // Forgets the notices of the preparation, so that those left below come from restoreDefaults.
    notices.clear();

    model.restoreDefaults();
    EXPECT_EQ(prefs.intValue(MapsController::kAutoupdateMapsIntervalKey), 30);
    EXPECT_EQ(prefs.stringValue(RecordsOpener::kConnectionKey), "");
    EXPECT_EQ(prefs.stringValue(SavedServerStore::kPassPhraseKey), "chosen");
    EXPECT_EQ(prefs.stringValue("currentMessageRotationName"), "Evening");
    // Compared as sets, because the order in which preferences are restored is not fixed by this
    // test.
    EXPECT_EQ(std::set<std::string>(notices.begin(), notices.end()),
              (std::set<std::string>{MapsController::kAutoupdateMapsIntervalKey, RecordsOpener::kConnectionKey}));
}

} // namespace
} // namespace vx
