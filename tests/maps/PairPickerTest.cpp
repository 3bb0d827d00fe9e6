// The map/gametype picker in both of its modes.
#include "widgets/MapGametypePairWindowController.h"

#include "../players/QtTestEnvironment.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vx {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One picker goes through both modes in turn, so the test also covers setMode replacing the
// leading items of a picker already in use.
TEST(PairPicker, TheModesLeadWithTheirItemsAndEnableAddByTheirRule)
{
    MapGametypePairWindowController picker(nullptr, {"Array", "Cracked"}, {"Team Deathmatch"});
    Pairs picked;
    picker.setPicked([&](const std::string &m, const std::string &g) { picked.emplace_back(m, g); });

    picker.setMode(1);
    EXPECT_EQ(picker.mapsPopupButton()->itemText(0), QStringLiteral("<any map>"));
    EXPECT_EQ(picker.gametypesPopupButton()->itemText(0), QStringLiteral("<any gametype>"));
    EXPECT_FALSE(picker.addButton()->isEnabled()); // both wildcards mean nothing
    // The leading item shifts the catalog by one: index 0 is the wildcard, 1 is Array and 2 is
    // Cracked. One real choice beside a wildcard is enough in this mode.
    picker.mapsPopupButton()->setCurrentIndex(2);
    EXPECT_TRUE(picker.addButton()->isEnabled());
    QTest::mouseClick(picker.addButton(), Qt::LeftButton);
    // The untouched popup is reported by its wildcard text, so the receiver has to recognise that
    // text.
    EXPECT_EQ(picked, (Pairs{{"Cracked", "<any gametype>"}}));

    picker.setMode(2);
    // Back to the leading item, which is blank in this mode and stands for no choice yet.
    picker.mapsPopupButton()->setCurrentIndex(0);
    EXPECT_EQ(picker.mapsPopupButton()->itemText(0), QString());
    EXPECT_FALSE(picker.addButton()->isEnabled());
    picker.mapsPopupButton()->setCurrentIndex(1);
    EXPECT_FALSE(picker.addButton()->isEnabled()); // no gametype yet
    picker.gametypesPopupButton()->setCurrentIndex(1);
    ASSERT_TRUE(picker.addButton()->isEnabled());
    QTest::mouseClick(picker.addButton(), Qt::LeftButton);
    QTest::mouseClick(picker.addButton(), Qt::LeftButton); // stays open for more
    // One pair from mode 1 and two from here. The second click repeats the same pair, and the
    // picker passes it on without dropping duplicates.
    EXPECT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked.back(), (std::pair<std::string, std::string>{"Array", "Team Deathmatch"}));
}

TEST(PairPickerDeathTest, AnInvalidModeIsAProgrammingError)
{
    // The threadsafe style runs the test program anew for the child process, instead of continuing
    // in a fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MapGametypePairWindowController picker(nullptr, {}, {});
    EXPECT_DEATH(picker.setMode(3), "Invalid MapGametypePairWindowController mode");
}

} // namespace
} // namespace vx
