#include "servers/SavedServerStore.h"
#include "platform/FileWriter.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakePasswordVault.h"
#include "fakes/FileText.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::readFileText;

const SavedServer kHome{"127.0.0.1", "28960", "home secret"};
const SavedServer kWork{"10.0.0.2", "3074", "work secret"};

class SavedServerKeyringTest : public ::testing::Test {
protected:
    SavedServerKeyringTest()
    {
        prefs.registerDefaults({{SavedServerStore::kPassPhraseKey, std::string(SavedServerStore::kDefaultPassPhrase)},
                                {SavedServerStore::kKeyringKey, true}});
    }

    std::filesystem::path file() { return paths.dataFolder() / SavedServerStore::kFileName; }
    std::unique_ptr<SavedServerStore> store()
    {
        auto made = std::make_unique<SavedServerStore>(file(), prefs, "tester", writer, alerts, &vault);
        made->passwordsRead().subscribe([this](const std::string &label, const std::string &password) {
            read[label] = password;
        });
        return made;
    }
    std::string xml() { return readFileText(file()); }
    // Neither password may ever stand in the file as text.
    void expectNoClearPassword()
    {
        for (const auto &server : {kHome, kWork})
            EXPECT_EQ(xml().find(*server.password), std::string::npos) << xml();
    }
    // Both entries saved with the preference off: encrypted in the file.
    void saveInFile()
    {
        prefs.setBool(SavedServerStore::kKeyringKey, false);
        ASSERT_TRUE(store()->save({{"Home", kHome}, {"Work", kWork}}));
        prefs.setBool(SavedServerStore::kKeyringKey, true);
    }
    // Both entries in the keyring, with the file naming them there.
    void saveInKeyring()
    {
        auto s = store();
        s->loadAtStart();
        vault.answerAll();
        ASSERT_TRUE(s->save({{"Home", kHome}, {"Work", kWork}}));
        vault.answerAll();
        ASSERT_EQ(vault.secrets.size(), 2u);
    }

    test::TempPaths paths;
    test::MemoryPreferences prefs;
    AtomicFileWriter writer;
    test::FakeAlerts alerts;
    test::FakePasswordVault vault;
    std::map<std::string, std::string> read;
};

TEST_F(SavedServerKeyringTest, PasswordsGoToTheKeyringAndTheFileSaysSo)
{
    auto s = store();
    EXPECT_TRUE(s->loadAtStart().empty());
    vault.answerAll();
    ASSERT_TRUE(s->save({{"Home", kHome}, {"Bare", {"h", "1", std::nullopt}}}));
    // Until the keyring has it, the password is in the file, encrypted.
    EXPECT_NE(xml().find("<key>password</key>"), std::string::npos);
    expectNoClearPassword();

    vault.answerAll();
    EXPECT_EQ(vault.secrets, (std::map<std::string, std::string>{{"Home (127.0.0.1:28960)", "home secret"}}));
    EXPECT_EQ(xml().find("<key>password</key>"), std::string::npos) << xml();
    EXPECT_NE(xml().find("<key>PasswordInKeyring</key>\n\t\t<true/>"), std::string::npos) << xml();
    expectNoClearPassword();

    // A reader that knows nothing of the key sees the entry without a password.
    const auto plain = SavedServerStore::fromXml(xml(), SavedServerStore::kDefaultPassPhrase, "tester");
    EXPECT_TRUE(plain.complete);
    EXPECT_EQ(plain.servers.at("Home"), (SavedServer{"127.0.0.1", "28960", std::nullopt}));

    // Loading gives the entry at once and its password when the keyring answers.
    auto again = store();
    const auto loaded = again->loadAtStart();
    EXPECT_EQ(loaded.at("Home").password, std::nullopt);
    EXPECT_TRUE(read.empty());
    vault.answerAll();
    EXPECT_EQ(read, (std::map<std::string, std::string>{{"Home", "home secret"}}));
    EXPECT_TRUE(alerts.shown.empty());

    // Saving the list unchanged writes nothing to the keyring again.
    ASSERT_TRUE(again->save({{"Home", kHome}, {"Bare", {"h", "1", std::nullopt}}}));
    EXPECT_EQ(vault.waiting(), 0u);
    EXPECT_EQ(xml().find("<key>password</key>"), std::string::npos);
}

TEST_F(SavedServerKeyringTest, AnEntryChangedOrDeletedLeavesNothingBehindInTheKeyring)
{
    saveInKeyring();
    auto s = store();
    s->loadAtStart();
    vault.answerAll();
    // A new address is a new key; the old one goes once the file no longer names it.
    SavedServer moved = kHome;
    moved.host = "192.0.2.1";
    moved.password = "new secret";
    ASSERT_TRUE(s->save({{"Home", moved}}));
    vault.answerAll();
    EXPECT_EQ(vault.secrets, (std::map<std::string, std::string>{{"Home (192.0.2.1:28960)", "new secret"}}));

    ASSERT_TRUE(s->save({}));
    vault.answerAll();
    EXPECT_TRUE(vault.secrets.empty());
}

// A password changed and changed back before the keyring answered: the
// keyring ends with the one saved last.
TEST_F(SavedServerKeyringTest, TheLastSavedPasswordWinsOverAStoreStillOnItsWay)
{
    saveInKeyring();
    auto s = store();
    s->loadAtStart();
    vault.answerAll();
    SavedServer changed = kHome;
    changed.password = "briefly";
    ASSERT_TRUE(s->save({{"Home", changed}, {"Work", kWork}}));
    ASSERT_TRUE(s->save({{"Home", kHome}, {"Work", kWork}}));
    vault.answerAll();
    EXPECT_EQ(vault.secrets.at(SavedServerStore::keyringKey("Home", kHome)), "home secret");
    EXPECT_EQ(xml().find("<key>password</key>"), std::string::npos) << xml();
    auto again = store();
    again->load();
    vault.answerAll();
    EXPECT_EQ(read.at("Home"), "home secret");
}

TEST_F(SavedServerKeyringTest, AnEntryGivenANewPasswordBeforeTheReadAnswersKeepsTheNewOne)
{
    saveInKeyring();
    auto s = store();
    s->loadAtStart();
    // Saved before the keyring first answers, it waits in the file for the question.
    alerts.answers = {true};
    SavedServer typed = kHome;
    typed.password = "typed while reading";
    ASSERT_TRUE(s->save({{"Home", typed}, {"Work", {kWork.host, kWork.port, std::nullopt}}}));
    vault.answerAll();
    // The late read of Home is not handed on; Work's is.
    EXPECT_EQ(read, (std::map<std::string, std::string>{{"Work", "work secret"}}));
    EXPECT_EQ(alerts.titles(), std::vector<std::string>{SavedServerStore::kMoveIntoKeyringTitle});
    EXPECT_EQ(vault.secrets.at(SavedServerStore::keyringKey("Home", kHome)), "typed while reading");
    auto again = store();
    again->load();
    vault.answerAll();
    EXPECT_EQ(read.at("Home"), "typed while reading");
}

struct MoveCase {
    const char *name;
    bool answer;
};

class KeyringMoves : public SavedServerKeyringTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(KeyringMoves, TurningThePreferenceOnAsksAndMovesThePasswordsIn)
{
    saveInFile();
    const std::string before = xml();
    alerts.answers = {GetParam().answer};
    auto s = store();
    s->loadAtStart(); // the preference is on by default: an upgrade asks at start
    vault.answerAll();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, SavedServerStore::kMoveIntoKeyringTitle);
    EXPECT_TRUE(alerts.shown[0].question);
    EXPECT_NE(alerts.shown[0].text.find("the 2 saved passwords"), std::string::npos) << alerts.shown[0].text;
    if (GetParam().answer) {
        EXPECT_EQ(vault.secrets.size(), 2u);
        EXPECT_EQ(xml().find("<key>password</key>"), std::string::npos);
        EXPECT_TRUE(prefs.boolValue(SavedServerStore::kKeyringKey));
    } else {
        EXPECT_TRUE(vault.secrets.empty());
        EXPECT_EQ(xml(), before);
        // Declined: the preference says where the passwords are, and no one asks again.
        EXPECT_FALSE(prefs.boolValue(SavedServerStore::kKeyringKey));
        store()->loadAtStart();
        vault.answerAll();
        EXPECT_EQ(alerts.shown.size(), 1u);
    }
    expectNoClearPassword();
}

TEST_P(KeyringMoves, TurningThePreferenceOffAsksAndMovesThePasswordsBack)
{
    saveInKeyring();
    alerts.answers = {GetParam().answer};
    auto s = store();
    s->loadAtStart();
    vault.answerAll();
    prefs.setBool(SavedServerStore::kKeyringKey, false);
    s->keyringPreferenceChanged();
    vault.answerAll();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, SavedServerStore::kMoveOutOfKeyringTitle);
    if (GetParam().answer) {
        EXPECT_TRUE(vault.secrets.empty());
        EXPECT_EQ(xml().find(SavedServerStore::kInKeyringEntryKey), std::string::npos);
        auto fresh = store();
        EXPECT_EQ(fresh->load(), (SavedServerList{{"Home", kHome}, {"Work", kWork}}));
        EXPECT_EQ(vault.waiting(), 0u);
    } else {
        EXPECT_EQ(vault.secrets.size(), 2u);
        EXPECT_TRUE(prefs.boolValue(SavedServerStore::kKeyringKey));
        EXPECT_EQ(xml().find("<key>password</key>"), std::string::npos);
    }
    expectNoClearPassword();
}

INSTANTIATE_TEST_SUITE_P(Answers, KeyringMoves, ::testing::Values(MoveCase{"Move", true}, MoveCase{"Keep", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SavedServerKeyringTest, AKeyringThatDoesNotAnswerIsNamedOnceAndTheFileKeepsThePasswords)
{
    saveInFile();
    vault.answering = false;
    auto s = store();
    auto loaded = s->loadAtStart();
    vault.answerAll();
    // At start nothing is asked or said: the passwords are where they were.
    EXPECT_TRUE(alerts.shown.empty());

    // A new password stays in the file, encrypted, and that is said once.
    loaded["Added"] = {"192.0.2.9", "28960", "home secret"};
    ASSERT_TRUE(s->save(loaded));
    vault.answerAll();
    loaded["Added"].password = "work secret";
    ASSERT_TRUE(s->save(loaded));
    vault.answerAll();
    ASSERT_EQ(alerts.titles(), std::vector<std::string>{SavedServerStore::kKeyringUnavailableTitle});
    EXPECT_NE(alerts.shown[0].text.find("no keyring is running"), std::string::npos) << alerts.shown[0].text;
    EXPECT_TRUE(vault.secrets.empty());
    EXPECT_EQ(store()->load(), loaded);
    expectNoClearPassword();

    // Turned on by the administrator, the keyring is tried again and named again.
    s->keyringPreferenceChanged();
    vault.answerAll();
    EXPECT_EQ(alerts.shown.size(), 2u);
}

TEST_F(SavedServerKeyringTest, AnUnreadEntryKeepsItsPlaceInTheKeyringThroughSaves)
{
    saveInKeyring();
    vault.answering = false;
    auto s = store();
    auto loaded = s->loadAtStart();
    vault.answerAll();
    EXPECT_EQ(alerts.titles(), std::vector<std::string>{SavedServerStore::kKeyringUnavailableTitle});
    loaded.erase("Work");
    ASSERT_TRUE(s->save(loaded));
    vault.answerAll();
    // Home is still named in the keyring and comes back once it answers.
    vault.answering = true;
    auto again = store();
    again->load();
    vault.answerAll();
    EXPECT_EQ(read, (std::map<std::string, std::string>{{"Home", "home secret"}}));
    EXPECT_EQ(alerts.shown.size(), 1u);
}

TEST_F(SavedServerKeyringTest, AStoreThatFailsKeepsTheEncryptedFieldAndSaysSoOnce)
{
    auto s = store();
    s->loadAtStart();
    vault.answerAll(); // the keyring answers at start...
    vault.answering = false; // ...then locks
    ASSERT_TRUE(s->save({{"Home", kHome}}));
    vault.answerAll();
    ASSERT_TRUE(s->save({{"Home", kHome}, {"Work", kWork}}));
    vault.answerAll();
    EXPECT_EQ(alerts.titles(), std::vector<std::string>{SavedServerStore::kKeyringUnavailableTitle});
    EXPECT_EQ(store()->load(), (SavedServerList{{"Home", kHome}, {"Work", kWork}}));
    expectNoClearPassword();
}

} // namespace
} // namespace vx
