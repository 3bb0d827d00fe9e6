/*
 * Checks how saved servers are written to and read from a plist file, and how the passwords in it
 * are encrypted. The first tests call the cipher functions directly with fixed inputs; the rest
 * use a fixture that supplies a temporary folder, in-memory preferences, an atomic writer and
 * recorded alerts. Each call of the fixture's store() builds a new store on the same file, so a
 * load through it shows what reached the disk and not what an earlier store remembers. Where a
 * save depends on what the load before it could not read, the test keeps one store and calls load
 * and save on it in that order.
 */
#include "servers/PasswordCrypto.h"
#include "servers/SavedServerStore.h"
#include "platform/FileWriter.h"
#include "fakes/FailingFileWriter.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FileText.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {
namespace {

using test::readFileText;
using test::writeFileText;

// Writes the high half of each byte first, so 0x8b becomes "8b", in the lower case the expected
// strings use. The loop variable is unsigned, which keeps both table indexes within 0 to 15.
std::string hex(const Bytes &bytes)
{
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Vectors made with `openssl dgst -sha256` and `openssl enc -aes-256-cbc`.
// They pin the key derivation: a change would lose every stored password.
struct CryptoVector {
    // Becomes the suffix of the test's name, so it must be unique among the vectors and hold only
    // characters GoogleTest accepts there, which rules out spaces and dashes.
    const char *name;
    std::string plain;
    std::string cipherHex;
};

class PasswordCryptoVectors : public ::testing::TestWithParam<CryptoVector> {};

TEST_P(PasswordCryptoVectors, EncryptsToTheKnownBytesAndBack)
{
    const auto &v = GetParam();
    // Comparing with fixed bytes works only while encryption is deterministic: the same text, pass
    // phrase and salt must give the same result on every run.
    const auto cipher = AES256EncryptWithPassword(v.plain, "GrimTesaVun", "tester");
    ASSERT_TRUE(cipher);
    EXPECT_EQ(hex(*cipher), v.cipherHex);
    // Padding adds 1 to 16 bytes, so the size is the next multiple of 16 above the text's: 0 and 6
    // bytes give 16, and 16 bytes give 32.
    EXPECT_EQ(cipher->size(), 16 * (v.plain.size() / 16 + 1));
    EXPECT_EQ(AES256DecryptWithPassword(*cipher, "GrimTesaVun", "tester"), v.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Known, PasswordCryptoVectors,
    ::testing::Values(CryptoVector{"Empty", "", "32b29c7ce77e53059583038883ca94d5"},
                      CryptoVector{"Short", "secret", "20bc1885f77fdbe7d99da6963785e858"},
                      CryptoVector{"FullBlockGetsAPaddingBlock", "exactly16bytes!!",
                                   "7769374b91fb784b8567a7939495c29b02990adc6139ae88788390f7e19b2b91"}),
    [](const auto &info) { return std::string(info.param.name); });

// Pins the key apart from the cipher. If this fails along with the vectors, the derivation has
// changed; if only the vectors fail, look at the cipher or its padding.
TEST(PasswordCrypto, KeyIsSha256OfWordPassPhraseAndSalt)
{
    const auto key = keyFromPassword("GrimTesaVun", "tester");
    EXPECT_EQ(hex(Bytes(key.begin(), key.end())), "8be8e7ba84f60b70347465bee1dc6f709623e9caf8637da830d618932f4f86f4");
}

TEST(PasswordCrypto, WrongKeyOrDamagedBytesGiveNothing)
{
    const auto cipher = *AES256EncryptWithPassword(std::string("secret"), "GrimTesaVun", "tester");
    // Another key almost always breaks the padding; when it happens not to,
    // the bytes are noise and must still not come back as "secret".
    EXPECT_NE(AES256DecryptWithPassword(cipher, "GrimTesaVun", "someone"), std::optional<std::string>("secret"));
    // Seven bytes are not a whole 16-byte block, so there is nothing to decrypt. Empty input is
    // refused too, because even an empty text encrypts to one full block.
    EXPECT_FALSE(AES256DecryptWithPassword(Bytes(cipher.begin(), cipher.begin() + 7), "GrimTesaVun", "tester"));
    EXPECT_FALSE(AES256DecryptWithPassword(Bytes{}, "GrimTesaVun", "tester"));
}

TEST(PasswordCrypto, PlainBytesThatAreNotUtf8GiveNothing)
{
    // These bytes are encrypted and decrypted under the same key, so the padding is right and only
    // the text check can refuse them. In order: a byte that UTF-8 never uses, an overlong form of
    // NUL, a three-byte character cut after two, and a surrogate.
    for (const Bytes &bad : {Bytes{0xff}, Bytes{0xc0, 0x80}, Bytes{'a', 0xe2, 0x82}, Bytes{0xed, 0xa0, 0x80}}) {
        const auto cipher = *AES256EncryptWithPassword(bad, "p", "s");
        EXPECT_FALSE(AES256DecryptWithPassword(cipher, "p", "s")) << hex(bad);
    }
    // The counterpart that must pass: it holds characters of one, two, three and four bytes, so a
    // check that is too strict about any length fails here.
    const std::string utf8 = "p\xc3\xa4ss\xe2\x82\xac\xf0\x9f\x98\x80";
    EXPECT_EQ(AES256DecryptWithPassword(*AES256EncryptWithPassword(utf8, "p", "s"), "p", "s"), utf8);
}

// GoogleTest builds a new fixture for each test, so the folder, preferences and alerts of one test
// never reach another.
class SavedServerStoreTest : public ::testing::Test {
protected:
    // Registers the default pass phrase, so stores encrypt under it until a test sets another with
    // setString.
    SavedServerStoreTest()
    {
        prefs.registerDefaults({{SavedServerStore::kPassPhraseKey, std::string(SavedServerStore::kDefaultPassPhrase)}});
    }

    std::filesystem::path file() { return paths.dataFolder() / SavedServerStore::kFileName; }
    // Another login plays another account: it takes part in the key, so a password saved under it
    // does not come back for "tester".
    SavedServerStore store(const std::string &login = "tester")
    {
        return SavedServerStore(file(), prefs, login, writer, alerts);
    }
    // Directory order is unspecified, hence the sort. The store's file comes before a copy kept
    // aside, because its name is the beginning of the copy's name; tests rely on this when they
    // take names[1] as the copy.
    std::vector<std::string> folderNames()
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(paths.dataFolder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempPaths paths;
    test::MemoryPreferences prefs;
    AtomicFileWriter writer;
    test::FakeAlerts alerts;
};

TEST_F(SavedServerStoreTest, SavesAndLoadsBackOwnerOnly)
{
    // The second password is an optional holding "", not an empty optional. It has to come back as
    // "", which keeps it apart from an entry with no password.
    const SavedServerList servers{{"Home", {"127.0.0.1", "28960", "pw"}}, {"No password", {"10.0.0.2", "3074", ""}}};
    ASSERT_TRUE(store().save(servers));
    EXPECT_EQ(store().load(), servers);

    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The published XML form, password as data, never in the clear.
    const std::string xml = readFileText(file());
    EXPECT_NE(xml.find("<!DOCTYPE plist"), std::string::npos);
    EXPECT_NE(xml.find("<key>host</key>"), std::string::npos);
    EXPECT_NE(xml.find("<data>"), std::string::npos);
    // The angle brackets make this match only a whole element; the bare letters could turn up by
    // chance in the encoded data.
    EXPECT_EQ(xml.find(">pw<"), std::string::npos);
}

TEST_F(SavedServerStoreTest, SaysAfterEveryLoadAndSaveWhatItHolds)
{
    const SavedServerList servers{{"Home", {"127.0.0.1", "28960", "pw"}}};
    SavedServerStore saved = store();
    // The listener reads latest() from inside the notice, so the store must update its list before
    // it announces. A load that finds no file and a reload that changes nothing are announced as
    // well, which gives three records.
    std::vector<SavedServerList> told;
    saved.listChanged().subscribe([&] { told.push_back(saved.latest()); });
    EXPECT_EQ(saved.load(), SavedServerList{});
    ASSERT_TRUE(saved.save(servers));
    EXPECT_EQ(saved.load(), servers);
    EXPECT_EQ(told, (std::vector<SavedServerList>{{}, servers, servers}));
    EXPECT_EQ(saved.latest(), servers);
}

TEST_F(SavedServerStoreTest, FileFromAnotherAccountOrPassPhraseLoadsWithoutPasswords)
{
    ASSERT_TRUE(store("someone-else").save({{"Theirs", {"1.2.3.4", "28960", "their secret"}}}));
    const auto loaded = store().load();
    ASSERT_EQ(loaded.count("Theirs"), 1u);
    EXPECT_EQ(loaded.at("Theirs").host, "1.2.3.4");
    EXPECT_EQ(loaded.at("Theirs").port, "28960");
    // Tested as "not the secret" and not as "no password", because a wrong key can now and then
    // leave valid padding and readable noise. Host and port are not encrypted and load whatever
    // the key.
    EXPECT_NE(loaded.at("Theirs").password, std::optional<std::string>("their secret"));

    ASSERT_TRUE(store().save({{"Mine", {"h", "1", "secret"}}}));
    // Changes the phrase after the save, so the file is under the old one and the next store
    // derives a different key.
    prefs.setString(SavedServerStore::kPassPhraseKey, "changed");
    EXPECT_NE(store().load().at("Mine").password, std::optional<std::string>("secret"));
}

TEST_F(SavedServerStoreTest, EntryWithoutPasswordKeepsNone)
{
    // With no password the key itself is left out of the file, so the word must not occur anywhere
    // in it.
    ASSERT_TRUE(store().save({{"Bare", {"h", "1", std::nullopt}}}));
    EXPECT_EQ(readFileText(file()).find("password"), std::string::npos);
    EXPECT_EQ(store().load().at("Bare").password, std::nullopt);
}

TEST_F(SavedServerStoreTest, MissingOrMalformedFileLoadsEmptyAndIsLeftAlone)
{
    EXPECT_TRUE(store().load().empty());
    // Three ways to be malformed: no XML at all, a sound plist whose root is an array and not a
    // dictionary, and XML that breaks off.
    for (const std::string bad : {"not a plist", "<?xml version=\"1.0\"?><plist><array><string>x</string></array></plist>",
                                  "<plist><dict><key>a</key>"}) {
        writeFileText(file(), bad);
        EXPECT_TRUE(store().load().empty()) << bad;
        EXPECT_EQ(readFileText(file()), bad);
    }
}

TEST_F(SavedServerStoreTest, OddEntriesAreSkippedOrFilledEmpty)
{
    // "Scalar" is dropped because its value is no dictionary. "Partial" stays, but its port is an
    // integer where a string is expected and becomes "", and its password is a string where data
    // is expected and becomes none.
    writeFileText(file(), R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>Scalar</key><string>not an entry</string>
  <key>Partial</key><dict><key>host</key><string>h</string><key>port</key><integer>5</integer>
    <key>password</key><string>plain text is not ours</string></dict>
</dict></plist>)");
    const auto loaded = store().load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.at("Partial"), (SavedServer{"h", "", std::nullopt}));
}

TEST_F(SavedServerStoreTest, FailedWriteLeavesTheOldFile)
{
    ASSERT_TRUE(store().save({{"Old", {"h", "1", "p"}}}));
    const std::string before = readFileText(file());

    // A file-size limit makes the write fail even for root.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write return an error that the store can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    // The limit is the old file's size, and the new list adds a host of 500 characters, so it
    // cannot fit. Only the soft limit is lowered, which allows raising it again afterwards.
    tight.rlim_cur = before.size();
    ::setrlimit(RLIMIT_FSIZE, &tight);
    SavedServerList bigger{{"Old", {"h", "1", "p"}}, {"New", {std::string(500, 'x'), "2", "q"}}};
    const IoResult result = store().save(bigger);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the signal handler hold for the whole process, so both are put back before any
    // check runs.
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(result);
    EXPECT_EQ(readFileText(file()), before);
    // Only the old file may be left in the folder; a second entry would be a temporary file that
    // the failed write did not remove.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(paths.dataFolder()), {}), 1);
}

TEST_F(SavedServerStoreTest, FailingWriterLeavesTheOldFileAndSaysWhy)
{
    ASSERT_TRUE(store().save({{"Old", {"h", "1", "p"}}}));
    const std::string before = readFileText(file());

    test::FailingFileWriter failing;
    SavedServerStore failingStore(file(), prefs, "tester", failing, alerts);
    const IoResult result = failingStore.save({{"New", {"h", "2", "q"}}});
    EXPECT_FALSE(result);
    // The writer's own error comes back in the result, after one attempt on the real path. The
    // store shows no alert for it, so the caller learns of the failure only from the result.
    EXPECT_EQ(result.error, failing.error);
    EXPECT_EQ(failing.attempts, std::vector<std::filesystem::path>{file()});
    EXPECT_EQ(readFileText(file()), before);
    EXPECT_TRUE(alerts.shown.empty());
}

// A string holding a NUL byte used to abort the program inside the plist
// library at every start; a file nested very deep overflowed the stack.
TEST_F(SavedServerStoreTest, EntryWithANulByteIsUnreadableAndTheOthersLoad)
{
    // The NUL is added as a one-character std::string, since a string literal joined on would end
    // at it. "Bad" has it inside the host, and "BadPort" has it as the whole port.
    const std::string xml = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>Good</key><dict><key>host</key><string>10.0.0.1</string><key>port</key><string>28960</string></dict>
  <key>Bad</key><dict><key>host</key><string>h)") + std::string(1, '\0') + R"(x</string></dict>
  <key>BadPort</key><dict><key>host</key><string>h</string><key>port</key><string>)" + std::string(1, '\0') +
                            R"(</string></dict>
</dict></plist>)";
    writeFileText(file(), xml);
    // One store does both the load and the save: it has to remember from the load that part of the
    // file could not be read.
    auto s = store();
    const auto loaded = s.load();
    EXPECT_EQ(loaded, (SavedServerList{{"Good", {"10.0.0.1", "28960", std::nullopt}}}));

    // What could not be read is kept aside at the first save.
    ASSERT_TRUE(s.save(loaded));
    const auto names = folderNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], SavedServerStore::kFileName);
    EXPECT_TRUE(names[1].starts_with(std::string(SavedServerStore::kFileName) + ".unreadable-")) << names[1];
    // The copy holds the whole original, NUL bytes and readable entries included, and not just the
    // parts that failed.
    EXPECT_EQ(readFileText(paths.dataFolder() / names[1]), xml);
    EXPECT_EQ(store().load(), loaded);
}

TEST_F(SavedServerStoreTest, FilesTooDeepTooLargeOrNotPlainAreRefusedUnread)
{
    auto nested = [](int depth) {
        std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        for (int i = 0; i < depth; ++i)
            xml += "<array>";
        for (int i = 0; i < depth; ++i)
            xml += "</array>";
        return xml + "</plist>";
    };
    // A sound entry without port or password. In the oversized case it makes size the only reason
    // to refuse the file, as it would otherwise load as one server.
    const std::string entry = "<key>A</key><dict><key>host</key><string>h</string></dict>";
    struct Case {
        const char *name;
        std::string xml;
    };
    // In the third case each "<array>" is followed by "</dict>", so openings and closings balance
    // by count. A check that lowers its depth at every closing tag would see almost no nesting
    // there.
    for (const Case &c : {Case{"200,000 levels", nested(200000)}, Case{"unclosed levels", std::string(300000, '<')},
                          Case{"levels closed by other names", "<plist><dict>" + std::string(20000, 'x') +
                                                                   [] {
                                                                       std::string s;
                                                                       for (int i = 0; i < 20000; ++i)
                                                                           s += "<array></dict>";
                                                                       return s;
                                                                   }()},
                          Case{"over the size bound", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" +
                                                          std::string(SavedServerStore::kMaxFileBytes, ' ') + entry +
                                                          "</dict></plist>"}}) {
        writeFileText(file(), c.xml);
        EXPECT_TRUE(store().load().empty()) << c.name;
    }

    // Comments, declarations and character data hold no levels.
    writeFileText(file(), "<?xml version=\"1.0\"?><!DOCTYPE plist [ <!ENTITY x \"y\"> ]><plist version=\"1.0\">"
                          "<!-- <dict><dict> --><dict>" + entry + "<key>B</key><dict><key>host</key>"
                          "<string><![CDATA[<dict>]]></string></dict></dict></plist>");
    const auto loaded = store().load();
    // The comment's two unclosed "<dict>" tags count for nothing, and the one in the CDATA section
    // arrives as the literal host of "B". Both ports are missing and so load as "".
    EXPECT_EQ(loaded, (SavedServerList{{"A", {"h", "", std::nullopt}}, {"B", {"<dict>", "", std::nullopt}}}));

    // A pipe would stall the start for good, a link to an endless device would eat memory.
    std::filesystem::remove(file());
    // Opening a pipe for reading waits for a writer, so a store that opened it in the plain way
    // would hang this test and not fail it.
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    EXPECT_TRUE(store().load().empty());
    std::filesystem::remove(file());
    // The device reports a size of 0 and never ends, so looking at the reported size alone would
    // not stop the read.
    std::filesystem::create_symlink("/dev/zero", file());
    EXPECT_TRUE(store().load().empty());
}

TEST_F(SavedServerStoreTest, UnreadableFileIsKeptAsideBeforeTheFirstSaveWithAnAlert)
{
    writeFileText(file(), "not a plist");
    auto s = store();
    EXPECT_TRUE(s.load().empty());
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(readFileText(file()), "not a plist"); // loading alone changes nothing

    const SavedServerList fresh{{"New", {"h", "1", "p"}}};
    // This save first puts the unreadable file aside, then writes the new list, and tells the user
    // once where the old content went.
    ASSERT_TRUE(s.save(fresh));
    const auto names = folderNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(readFileText(paths.dataFolder() / names[1]), "not a plist");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, SavedServerStore::kUnreadableTitle);
    EXPECT_NE(alerts.shown[0].text.find(names[1]), std::string::npos) << alerts.shown[0].text;
    EXPECT_EQ(store().load(), fresh);

    // Once kept, later saves just write.
    ASSERT_TRUE(s.save({}));
    EXPECT_EQ(folderNames().size(), 2u);
    EXPECT_EQ(alerts.shown.size(), 1u);

    // A missing or empty file has nothing to keep.
    std::filesystem::remove(file());
    // A new store starts without the state of the one above. It meets a missing file first and
    // then one of zero bytes; neither counts as unreadable.
    auto empty = store();
    EXPECT_TRUE(empty.load().empty());
    ASSERT_TRUE(empty.save(fresh));
    writeFileText(file(), "");
    EXPECT_TRUE(empty.load().empty());
    ASSERT_TRUE(empty.save(fresh));
    // The two names are still the store's file and the copy kept earlier.
    EXPECT_EQ(folderNames().size(), 2u);
    EXPECT_EQ(alerts.shown.size(), 1u);
}

TEST_F(SavedServerStoreTest, PasswordThatDoesNotDecryptKeepsItsBytesUntilReplaced)
{
    ASSERT_TRUE(store().save({{"Home", {"h", "1", "secret"}}, {"Work", {"w", "2", "other"}}}));

    prefs.setString(SavedServerStore::kPassPhraseKey, "another phrase");
    auto s = store();
    auto loaded = s.load();
    EXPECT_EQ(loaded.at("Home").password, std::nullopt);
    // "Home" keeps no password, "Work" gets a new one and "Added" is new, so one save covers bytes
    // to keep, bytes to replace and a fresh entry.
    loaded["Work"].password = "typed again";
    loaded["Added"] = {"a", "3", "added"};
    // Must be the store that loaded: it still has the encrypted bytes of "Home" and writes them
    // back, where a new store would know only that the password is missing.
    ASSERT_TRUE(s.save(loaded));

    prefs.setString(SavedServerStore::kPassPhraseKey, SavedServerStore::kDefaultPassPhrase);
    const auto restored = store().load();
    // Under the first phrase again the kept bytes decrypt, which shows that the save in between
    // did not drop or re-encrypt them.
    EXPECT_EQ(restored.at("Home"), (SavedServer{"h", "1", "secret"}));
    // Entries given a password under the other phrase are under that phrase.
    EXPECT_EQ(restored.at("Work").password, std::nullopt);
    EXPECT_EQ(restored.at("Added").password, std::nullopt);
    EXPECT_TRUE(alerts.shown.empty());
}

} // namespace
} // namespace vx
