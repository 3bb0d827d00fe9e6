/*
 * Checks how the bytes of a configuration file become UTF-8 text or are refused with a reason. The
 * first tests hand byte strings to decode(), which picks the encoding from the byte order mark or,
 * without one, from the content. The fixture's tests call read() on real paths, where the kind of
 * file and its size are judged as well.
 */
#include "config/ConfigFileReader.h"

#include "fakes/FileText.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vx {
namespace {

using namespace std::string_literals;

TEST(ConfigFileReaderTest, EncodingsByByteOrderMarkAndContent)
{
    // The hex escapes stand in a literal of their own where a letter such as a follows, because a
    // hex escape takes in every hex digit after it.
    struct Case {
        const char *what;
        std::string bytes;
        std::string text;
    };
    // The s suffix keeps the full length of a literal with NUL bytes; a plain literal would end at
    // the first one. The UTF-32 little-endian mark begins with the two bytes of the UTF-16 one, so
    // the longer mark has to win, or the text would seem to start with a NUL. U+00EB is EB 00 in
    // little-endian UTF-16 and C3 AB in UTF-8.
    const std::vector<Case> cases{
        {"UTF-8 without a mark", "g_motd \"Zo\xC3\xAB\"\n", "g_motd \"Zo\xC3\xAB\"\n"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" "a \"1\"\n", "a \"1\"\n"},
        {"UTF-16 little-endian", "\xFF\xFE" "a\0 \0\"\0\xEB\0\"\0"s, "a \"\xC3\xAB\""},
        {"UTF-16 big-endian", "\xFE\xFF" "\0a\0 \0\"\0\xEB\0\""s, "a \"\xC3\xAB\""},
        {"UTF-32 little-endian", "\xFF\xFE\0\0" "a\0\0\0\xEB\0\0\0"s, "a\xC3\xAB"},
        {"UTF-32 big-endian", "\0\0\xFE\xFF" "\0\0\0a\0\0\0\xEB"s, "a\xC3\xAB"},
        {"not UTF-8: Windows-1252", "g_motd \"Zo\xEB \x80 \x93x\x94\"\n",
         "g_motd \"Zo\xC3\xAB \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D\"\n"},
        {"an empty file", "", ""},
        // A tool that adds a mark to a file that has one: no mark in the first name.
        {"UTF-8 with its mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF" "a \"1\"\n", "a \"1\"\n"},
        {"UTF-16 whose text begins with a mark", "\xFF\xFE\xFF\xFE" "a\0"s, "a"},
        {"UTF-16 big-endian, its text beginning with marks", "\xFE\xFF\xFE\xFF\xFE\xFF" "\0a"s, "a"},
        {"tabs and page breaks are text", "a\t\"1\"\f\v\r\n", "a\t\"1\"\f\v\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto text = ConfigFileReader::decode(c.bytes, error);
        // Ends the test on failure, since the next line reads the optional.
        ASSERT_TRUE(text.has_value()) << error;
        EXPECT_EQ(*text, c.text);
    }
}

TEST(ConfigFileReaderTest, AMarkThatTheTextBelieIsAReadError)
{
    // In turn: a lone EB, which in UTF-8 needs two more bytes; D800, half of a surrogate pair
    // without its partner; and an odd byte at the end of UTF-16. The first would pass as
    // Windows-1252 if it had no mark, so a mark rules that fallback out.
    for (const std::string &bytes : {"\xEF\xBB\xBF" "a \"\xEB\"\n"s, "\xFF\xFE" "a\0\x00\xD8"s, "\xFE\xFF" "\0a\0"s}) {
        std::string error;
        EXPECT_FALSE(ConfigFileReader::decode(bytes, error).has_value());
        EXPECT_NE(error.find("not valid"), std::string::npos) << error;
    }
}

// A binary file picked by mistake is refused whole, not read as garbage settings.
TEST(ConfigFileReaderTest, WhatIsNoTextIsRefused)
{
    struct Case {
        const char *what;
        std::string bytes;
        const char *error;
    };
    // The message names the first control character met: the executable's start also holds U+0002
    // and U+0001, and 8D follows 81. Unmarked UTF-16 is not guessed at; its NUL bytes refuse it.
    const std::vector<Case> cases{
        {"a NUL byte", "a \"1\"\n\0b \"2\"\n"s, "it holds NUL bytes"},
        {"UTF-16 without its mark", "a\0 \0\"\0\x31\0\"\0"s, "it holds NUL bytes"},
        {"a NUL in marked UTF-16", "\xFF\xFE" "a\0\0\0"s, "it holds NUL bytes"},
        {"a control character", "a \"1\"\x1B[0m\n", "it holds the control character U+001B"},
        {"bytes Windows-1252 leaves undefined", "a \"\x81\x8D\"\n", "it holds the control character U+0081"},
        {"an executable's start", "\x7F" "ELF\x02\x01\x01", "it holds the control character U+007F"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(ConfigFileReader::decode(c.bytes, error).has_value());
        // Finding the text at position 0 makes this a prefix test, so the message may go on after
        // it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

class ConfigFileReaderFileTest : public ::testing::Test {
protected:
    // Made anew for each test, as each gets its own fixture object.
    test::TempDir dir;
};

TEST_F(ConfigFileReaderFileTest, ReadsARegularFile)
{
    const auto path = dir.path() / "a.cfg";
    test::writeFileText(path, "\xEF\xBB\xBF" "a \"1\"\r\n");
    const ConfigFileText file = ConfigFileReader::read(path);
    ASSERT_TRUE(file) << file.error;
    // read() decodes too, so the mark is gone, but it leaves CR LF alone; line breaks are the
    // parser's matter.
    EXPECT_EQ(file.text, "a \"1\"\r\n");
}

TEST_F(ConfigFileReaderFileTest, RefusesWhatIsNotARegularFileOfBoundedSize)
{
    const ConfigFileText missing = ConfigFileReader::read(dir.path() / "missing.cfg");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, "No such file or directory");

    // A directory can be opened for reading on Unix, so it is the file type that has to refuse it.
    EXPECT_EQ(ConfigFileReader::read(dir.path()).error, "It is not a regular file.");

    // A FIFO without a writer would block a plain open for ever.
    const auto fifo = dir.path() / "pipe.cfg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ConfigFileReader::read(fifo).error, "It is not a regular file.");

    const auto big = dir.path() / "big.cfg";
    test::writeFileText(big, std::string(101, 'a'));
    // The limit is inclusive: 101 bytes fail against 100 and pass against 101.
    EXPECT_FALSE(ConfigFileReader::read(big, 100));
    EXPECT_TRUE(ConfigFileReader::read(big, 101));
}

} // namespace
} // namespace vx
