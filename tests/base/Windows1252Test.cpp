#include "base/Windows1252.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Windows1252, DecodesToUtf8)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain ascii", "plain ascii"},
        {"\x80", "\xE2\x82\xAC"},            // euro sign
        {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},    // S with caron, Y with diaeresis
        {"\x92\x96", "\xE2\x80\x99\xE2\x80\x93"},
        {"\x81", "\xC2\x81"},                // the undefined bytes stay as C1 controls
        {"\x8D\x8F\x90\x9D", "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\xA0\xE9\xFF", "\xC2\xA0\xC3\xA9\xC3\xBF"},
        {"caf\xE9!", "caf\xC3\xA9!"},
    };
    for (const auto &[bytes, utf8] : cases)
        EXPECT_EQ(windows1252ToUtf8(bytes), utf8) << bytes;
}

TEST(Windows1252, EncodesFromUtf8)
{
    const std::pair<std::string, std::string> cases[] = {
        {"say hello", "say hello"},
        {"\xE2\x82\xAC 5", "\x80 5"},
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE2\x80\x9Cquoted\xE2\x80\x9D", "\x93quoted\x94"},
        {"\xC2\x81\xC2\x9D", "\x81\x9D"},
        {"\xE2\x98\x83 snow", "? snow"},     // U+2603 has no byte
        {"\xF0\x9F\x98\x80", "?"},           // neither has an emoji
        {"\xC2\x80", "?"},                   // U+0080: 0x80 is the euro sign
        {"bad \xFF byte", "bad ? byte"},     // invalid UTF-8
        {"cut \xC3", "cut ?"},
        {"\xC0\xAF", "??"},                  // overlong form
        {"\xED\xA0\x80", "???"},             // surrogate
    };
    for (const auto &[utf8, bytes] : cases)
        EXPECT_EQ(utf8ToWindows1252(utf8), bytes) << utf8;
}

TEST(Windows1252, EveryByteSurvivesTheRoundTrip)
{
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToWindows1252(windows1252ToUtf8(byte)), byte) << b;
    }
}

} // namespace
} // namespace vx
