/*
 * Checks that the colour table can be indexed by tag, and that a message splits into runs at each
 * caret followed by a digit, with the code itself left out of the text.
 */
#include "rotations/MessageColours.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(MessageColoursTest, TheTenCodesInTagOrder)
{
    const auto &colours = messageColours();
    for (int tag = 0; tag < 10; ++tag)
        EXPECT_EQ(colours[static_cast<std::size_t>(tag)].tag, tag);
    EXPECT_STREQ(colours[1].title, "Red");
    EXPECT_STREQ(colours[7].title, "White (default)");
    EXPECT_STREQ(colours[9].title, "Brown");
    EXPECT_EQ(colourCode(6), "^6");
}

TEST(MessageColoursTest, RunsSwitchAtEveryCaretAndDigitAndDrawEverythingElse)
{
    using Runs = std::vector<ColouredRun>;
    // Text before any code has colour 7, so "a^7b" stays one run; a code with no text after it
    // yields none.
    const struct {
        const char *message;
        Runs runs;
    } cases[] = {
        {"plain", {{7, "plain"}}},
        {"^1Red ^2Green", {{1, "Red "}, {2, "Green"}}},
        {"a^7b", {{7, "ab"}}},
        {"^1^2x", {{2, "x"}}},
        {"^^1x", {{7, "^"}, {1, "x"}}},
        {"^a ^", {{7, "^a ^"}}},
        {"^3", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(colouredRuns(c.message), c.runs) << c.message;
}

} // namespace
} // namespace vx
