// The sheets as window-modal dialogs: the name sheet, the list sheet and the
// map/gametype picker in both of its modes.
#include "widgets/MapGametypePairWindowController.h"
#include "widgets/QtDialogs.h"

#include "../players/QtTestEnvironment.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vx {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Mode 1 accepts a wildcard on one side, while mode 2 wants a real map and a real gametype. The
// same picker is switched from one to the other, so each setMode call must exchange the leading
// items.
TEST(PairPicker, TheModesLeadWithTheirItemsAndEnableAddByTheirRule)
{
    MapGametypePairWindowController picker(nullptr, {"Array", "Cracked"}, {"Team Deathmatch"});
    Pairs picked;
    picker.setPicked([&](const std::string &m, const std::string &g) { picked.emplace_back(m, g); });

    picker.setMode(1);
    EXPECT_EQ(picker.mapsPopupButton()->itemText(0), QStringLiteral("<any map>"));
    EXPECT_EQ(picker.gametypesPopupButton()->itemText(0), QStringLiteral("<any gametype>"));
    EXPECT_FALSE(picker.addButton()->isEnabled()); // both wildcards mean nothing
    // Index 2 is Cracked, because the wildcard takes index 0 and moves Array to 1.
    picker.mapsPopupButton()->setCurrentIndex(2);
    EXPECT_TRUE(picker.addButton()->isEnabled());
    QTest::mouseClick(picker.addButton(), Qt::LeftButton);
    EXPECT_EQ(picked, (Pairs{{"Cracked", "<any gametype>"}}));

    picker.setMode(2);
    // Selects the blank leading item, so the Add button is checked from a state without a map.
    picker.mapsPopupButton()->setCurrentIndex(0);
    EXPECT_EQ(picker.mapsPopupButton()->itemText(0), QString());
    EXPECT_FALSE(picker.addButton()->isEnabled());
    picker.mapsPopupButton()->setCurrentIndex(1);
    EXPECT_FALSE(picker.addButton()->isEnabled()); // no gametype yet
    picker.gametypesPopupButton()->setCurrentIndex(1);
    ASSERT_TRUE(picker.addButton()->isEnabled());
    QTest::mouseClick(picker.addButton(), Qt::LeftButton);
    QTest::mouseClick(picker.addButton(), Qt::LeftButton); // stays open for more
    // The count covers both modes: one pair from the first and two equal ones from the second.
    EXPECT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked.back(), (std::pair<std::string, std::string>{"Array", "Team Deathmatch"}));
}

// The first callback decides whether a typed name is accepted, the second is told how the sheet
// ended. askForName returns while the sheet is still open, so the test types and clicks before
// either has run.
TEST(QtDialogs, TheNameSheetStaysOpenUntilANameIsAcceptedAndEndsOnce)
{
    QWidget window;
    window.show();
    QtDialogs dialogs(&window);
    std::vector<std::string> tried;
    std::vector<bool> ends;
    dialogs.askForName({"New Map Rotation", "Name:", "Add"},
                       [&](const std::string &typed) {
                           tried.push_back(typed);
                           // Plays the part of a caller that refuses one name, as it would for a
                           // name already taken.
                           return typed != "Day";
                       },
                       [&](bool accepted) { ends.push_back(accepted); });
    auto *sheet = window.findChild<QDialog *>(QStringLiteral("nameSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("nameField"));
    auto *add = sheet->findChild<QPushButton *>(QStringLiteral("acceptButton"));
    // An empty field cannot be submitted, so the callback does not get to see an empty name from
    // this button.
    EXPECT_FALSE(add->isEnabled());
    QTest::keyClicks(field, QStringLiteral("Day"));
    QTest::mouseClick(add, Qt::LeftButton);
    // The refusal leaves the sheet open for another try and does not count as an end.
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(ends.empty());
    // The leading space reaches the callback unchanged; trimming, if wanted, is up to the caller.
    field->setText(QStringLiteral(" Evening"));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(tried, (std::vector<std::string>{"Day", " Evening"}));
    // Exactly one entry: the refused attempt added none, and closing after the accepted one does
    // not report a second end.
    EXPECT_EQ(ends, std::vector<bool>{true});
}

TEST(QtDialogs, TheListSheetGivesTheSelectedNames)
{
    QWidget window;
    window.show();
    QtDialogs dialogs(&window);
    // Starts with a marker, so a callback that never ran can be told from one that delivered an
    // empty list.
    std::vector<std::string> chosen{"unset"};
    // The trailing true allows several names at once, which the test needs: rows 0 and 2 have to
    // stay selected together.
    dialogs.chooseNames({"Delete Map Rotation", "Delete", {"Alpha", "beta", "Gamma"}, true},
                        [&](const std::vector<std::string> &names) { chosen = names; });
    auto *sheet = window.findChild<QDialog *>(QStringLiteral("listSheet"));
    ASSERT_NE(sheet, nullptr);
    auto *list = sheet->findChild<QListWidget *>(QStringLiteral("nameList"));
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("acceptButton")), Qt::LeftButton);
    // The unselected "beta" between them is left out, and the names come in list order.
    EXPECT_EQ(chosen, (std::vector<std::string>{"Alpha", "Gamma"}));
}

TEST(PairPickerDeathTest, AnInvalidModeIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MapGametypePairWindowController picker(nullptr, {}, {});
    // The statement runs in a child process, so its abort does not end the test run, and the text
    // is matched against what the child wrote to stderr.
    EXPECT_DEATH(picker.setMode(3), "Invalid MapGametypePairWindowController mode");
}

} // namespace
} // namespace vx
