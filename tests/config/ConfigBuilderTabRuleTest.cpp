#include "config/ConfigBuilderTabRule.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(ConfigBuilderTabRuleTest, TheSecondShowingAloneSelects)
{
    ConfigBuilderTabRule rule;
    EXPECT_FALSE(rule.tabShown(false)); // another tab
    EXPECT_FALSE(rule.tabShown(true));  // first showing
    EXPECT_FALSE(rule.tabShown(true));  // still the same showing
    EXPECT_FALSE(rule.tabShown(false));
    EXPECT_TRUE(rule.tabShown(true)); // second showing
    EXPECT_FALSE(rule.tabShown(false));
    EXPECT_FALSE(rule.tabShown(true)); // third and later: nothing
    EXPECT_EQ(rule.showings(), 3);
}

} // namespace
} // namespace vx
