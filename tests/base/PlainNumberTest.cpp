#include "base/PlainNumber.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <regex>
#include <string>

namespace vx {
namespace {

// The checks used to be these patterns; a backtracking matcher recursed once
// per character and overflowed the stack on a long number from a server. The
// scanners must accept exactly the same texts.
struct Language {
    const char *name;
    bool (*check)(std::string_view);
    const char *pattern;
};

const Language kLanguages[] = {
    {"plain number", &isPlainNumberText, "[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)"},
    {"digits", &isDigitString, "[0-9]+"},
    {"decimal", &isDecimalText, "[-+]?[0-9]*\\.?[0-9]+"},
};

TEST(PlainNumber, ScannersAcceptExactlyWhatTheOldPatternsAccepted)
{
    std::mt19937 rng(20261218);
    const std::string alphabet = "0123456789+-.. e\n";
    std::uniform_int_distribution<std::size_t> length(0, 7), pick(0, alphabet.size() - 1);
    for (const auto &language : kLanguages) {
        SCOPED_TRACE(language.name);
        const std::regex pattern(language.pattern);
        for (int i = 0; i < 20000; ++i) {
            std::string text(length(rng), ' ');
            for (char &c : text)
                c = alphabet[pick(rng)];
            ASSERT_EQ(language.check(text), std::regex_match(text, pattern)) << "'" << text << "'";
        }
    }
}

TEST(PlainNumber, ParsesPlainNumbersOnly)
{
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"12", 12.0},  {"-0.5", -0.5}, {"+3", 3.0},           {".5", 0.5},          {"5.", 5.0},
        {"", {}},      {".", {}},      {"1e3", {}},           {" 1", {}},           {"1,5", {}},
        {"+", {}},     {"--1", {}},    {"1.2.3", {}},         {"0x10", {}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parsePlainNumber(text), expected) << "'" << text << "'";
}

TEST(PlainNumber, VeryLongNumbersAreCheckedWithoutDeepRecursion)
{
    const std::string digits(1'000'000, '7');
    EXPECT_TRUE(isDigitString(digits));
    EXPECT_TRUE(isDecimalText("-" + digits + "." + digits));
    EXPECT_TRUE(isPlainNumberText(digits + "."));
    EXPECT_FALSE(isDecimalText(digits + "."));
    EXPECT_EQ(parsePlainNumber("0." + digits), 0.7777777777777778);
}

// A number of more than 308 digits passed the check and then parsed to
// nothing, so a caller that checked first was left without a value.
TEST(PlainNumber, EveryTextThatPassesTheCheckParses)
{
    const std::string big = "1" + std::string(400, '0');
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<std::string, double> cases[] = {
        {big, inf},        {"-" + big, -inf},          {"+" + big + ".5", inf}, {std::string(1'000'000, '7'), inf},
        {tiny, 0.0},       {"-" + tiny, -0.0},         {"00" + tiny, 0.0},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.substr(0, 12));
        ASSERT_TRUE(isPlainNumberText(text));
        EXPECT_EQ(parsePlainNumber(text), expected);
    }
}

} // namespace
} // namespace vx
