// The shared settings outline on its own: the model's structure, the check
// box and text paths through the real delegate, and the filter.
#include "catalogs/CatalogFixtures.h"
#include "players/QtTestEnvironment.h"

#include "catalogs/DvarSettingList.h"
#include "settings/DvarSettingEditor.h"
#include "settings/view/DvarSettingOutlineModel.h"
#include "settings/view/DvarSettingOutlineView.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Sets = std::vector<std::pair<std::string, std::string>>;

// Covers each way a value is edited: a check box for "bool" and "Bool", and text for "int" and
// "float". "Hardcore" has no category, so it tests the fallback to the list's name. Each call
// makes new objects, so a second list shares none with the first.
std::shared_ptr<DvarSettingList> sampleList()
{
    auto list = std::make_shared<DvarSettingList>("Server");
    list->setSettings({
        std::make_shared<DvarSetting>("Voting", "g_allowVote", "bool", "Rules", "Players may call votes"),
        std::make_shared<DvarSetting>("Score Limit", "scr_tdm_scorelimit", "int", "Rules", "Points to win"),
        std::make_shared<DvarSetting>("Gravity", "g_gravity", "float", "Physics", "Pull toward the ground"),
        std::make_shared<DvarSetting>("Hardcore", "scr_hardcore", "Bool", std::nullopt, "Less health, no HUD"),
    });
    return list;
}

class DvarSettingOutlineTest : public ::testing::Test {
protected:
    DvarSettingOutlineTest()
    {
        // "Hardcore" is left out on purpose, to have one setting without a cached value. "2" for
        // voting tests that values other than "1" count as true.
        server.dvars = {{"g_allowVote", "2"}, {"scr_tdm_scorelimit", "7500"}, {"g_gravity", "800"}};
        outline.setCategories(list->children());
        // The view needs a size and must be shown to lay out its rows; the clicks take their
        // positions from that layout.
        outline.resize(700, 400);
        outline.show();
    }

    // The view's index of a setting by name, in the value column.
    QModelIndex valueCell(const QString &name) const
    {
        // Searches the model the view shows, filter included, because the view accepts only
        // indexes of that model. A setting that is filtered out or unknown gives an invalid index.
        const QAbstractItemModel *model = outline.model();
        for (int c = 0; c < model->rowCount(); ++c) {
            const QModelIndex category = model->index(c, 0);
            for (int r = 0; r < model->rowCount(category); ++r)
                if (model->index(r, 0, category).data() == name)
                    return model->index(r, DvarSettingOutlineModel::ValueColumn, category);
        }
        return {};
    }

    void click(const QModelIndex &index)
    {
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // outline itself.
        QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, outline.visualRect(index).center());
    }

    // Goes the way a user does: opens the cell's editor, replaces its text and presses Return, so
    // the delegate and the setting editor both take part. The cell must be editable, or no line
    // edit is found.
    void typeInto(const QModelIndex &index, const QString &text)
    {
        outline.setCurrentIndex(index);
        outline.edit(index);
        auto *editor = qobject_cast<QLineEdit *>(outline.indexWidget(index));
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits on the next turn of the event loop.
        QCoreApplication::processEvents();
    }

    // The order of these members matters: the editor uses the server, alerts and refusals, and the
    // outline uses the editor and the list. Members are destroyed in reverse, so the outline goes
    // before what it refers to.
    FakeServer server;
    FakeAlerts alerts;
    std::vector<std::string> refusals;
    DvarSettingEditor editor{server, alerts, [this](const std::string &why) { refusals.push_back(why); }};
    std::shared_ptr<DvarSettingList> list = sampleList();
    DvarSettingOutlineView outline{editor};
};

TEST_F(DvarSettingOutlineTest, ModelAndFilterPassTheModelTester)
{
    // The testers are attached before the changes below, so they watch the signals as rows are
    // filtered away, come back and are replaced. Fatal ends the program at the first broken model
    // rule.
    QAbstractItemModelTester source(outline.settingsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester shown(outline.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    outline.setFilterText(QStringLiteral("grav"));
    outline.setFilterText(QString());
    outline.setCategories(sampleList()->children());

    // Categories by name, case ignored; a setting without one goes under the list's name.
    const QAbstractItemModel *model = outline.settingsModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Physics"));
    EXPECT_EQ(model->index(2, 0).data().toString(), QStringLiteral("Server"));
    // A category row has neither text nor editing in the value column; only settings have values.
    EXPECT_EQ(model->index(0, 1).data().toString(), QString());
    EXPECT_FALSE(model->index(0, 1).flags() & Qt::ItemIsEditable);
    // Asked through the view's own model, unlike the checks above. Row 1 is "Rules", which must be
    // open although the categories were just replaced.
    EXPECT_TRUE(outline.isExpanded(outline.model()->index(1, 0)));
}

TEST_F(DvarSettingOutlineTest, BoolShowsTheCachedTruthAndAClickSendsTheOpposite)
{
    const QModelIndex voting = valueCell(QStringLiteral("Voting"));
    // The cached "2" shows as ticked, and the cell has no text beside the box.
    EXPECT_EQ(voting.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(voting.data().toString(), QString());
    click(voting);
    EXPECT_EQ(server.sets, (Sets{{"g_allowVote", "0"}}));
    // The same index now reads unticked, so the cell follows the cached value that the click
    // changed.
    EXPECT_EQ(voting.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // "Bool" gets a check box too; with no cached value it is clear and sends "1".
    const QModelIndex hardcore = valueCell(QStringLiteral("Hardcore"));
    EXPECT_EQ(hardcore.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    click(hardcore);
    EXPECT_EQ(server.sets.back(), (std::pair<std::string, std::string>{"scr_hardcore", "1"}));
}

TEST_F(DvarSettingOutlineTest, TypedTextIsValidatedBeforeItIsSent)
{
    const QModelIndex limit = valueCell(QStringLiteral("Score Limit"));
    typeInto(limit, QStringLiteral("1.5"));
    EXPECT_TRUE(server.sets.empty());
    EXPECT_EQ(refusals, (std::vector<std::string>{"'1.5' is not a whole number"}));
    // The refused text must not stay in the cell: it shows the cached "7500" again, and the next
    // edit starts from there.
    EXPECT_EQ(limit.data().toString(), QStringLiteral("7500"));

    typeInto(limit, QStringLiteral("15"));
    EXPECT_EQ(server.sets, (Sets{{"scr_tdm_scorelimit", "15"}}));
    EXPECT_EQ(limit.data().toString(), QStringLiteral("15"));
}

TEST_F(DvarSettingOutlineTest, AChangedValueShowsTheServersDefaultBesideIt)
{
    server.defaults = {{"scr_tdm_scorelimit", "200"}, {"g_gravity", "800"}, {"g_allowVote", "1"}};
    server.dvars["g_gravity"] = "^2800"; // the default in colour: as plain text no change
    const QModelIndex limit = valueCell(QStringLiteral("Score Limit"));
    // The suffix appears because 7500 differs from 200. It belongs to the display only; the edit
    // role leaves it out, or it would be sent as part of the value.
    EXPECT_EQ(limit.data().toString(), QStringLiteral("7500 (default 200)"));
    EXPECT_EQ(limit.data(Qt::EditRole).toString(), QStringLiteral("7500")); // editing starts from the value
    const QModelIndex gravity = valueCell(QStringLiteral("Gravity"));
    // Without its colour code "^2" the value is 800, equal to the default, so no suffix is added.
    // Editing keeps the code so that it is not lost on commit.
    EXPECT_EQ(gravity.data().toString(), QStringLiteral("800")); // shown plain
    EXPECT_EQ(gravity.data(Qt::EditRole).toString(), QStringLiteral("^2800")); // edited as the server holds it
    // "2" and "1" both mean ticked but differ as text, so the default is shown. The box stands for
    // the value, which leaves only the suffix as text.
    EXPECT_EQ(valueCell(QStringLiteral("Voting")).data().toString(), QStringLiteral("(default 1)"));
    EXPECT_EQ(valueCell(QStringLiteral("Hardcore")).data().toString(), QString()); // no default known

    typeInto(limit, QStringLiteral("200"));
    EXPECT_EQ(server.sets, (Sets{{"scr_tdm_scorelimit", "200"}}));
    // Now equal to the default, the value loses its suffix.
    EXPECT_EQ(limit.data().toString(), QStringLiteral("200"));

    // An empty default is still a known one and shows as two quotes, unlike "Hardcore", which has
    // no default and shows nothing.
    server.defaults["scr_tdm_scorelimit"] = "";
    EXPECT_EQ(limit.data().toString(), QStringLiteral("200 (default \"\")"));
}

TEST_F(DvarSettingOutlineTest, FilterKeepsMatchingSettingsWithTheirCategoriesOpen)
{
    // Collects the names in display order and checks on the way that each category left is open,
    // since a match inside a closed one would stay hidden.
    const auto shownNames = [this] {
        QStringList names;
        const QAbstractItemModel *model = outline.model();
        for (int c = 0; c < model->rowCount(); ++c) {
            const QModelIndex category = model->index(c, 0);
            EXPECT_TRUE(outline.isExpanded(category)) << category.data().toString().toStdString();
            for (int r = 0; r < model->rowCount(category); ++r)
                names << model->index(r, 0, category).data().toString();
        }
        return names;
    };
    outline.setFilterText(QStringLiteral("VOTE"));    // name and description
    // "VOTE" is found in g_allowVote and in "Players may call votes", with case ignored. The name
    // "Voting" does not contain these letters.
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Voting")});
    outline.setFilterText(QStringLiteral("scr_"));    // dvar
    // The matches lie in two categories and follow their order, "Rules" before "Server".
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("Score Limit"), QStringLiteral("Hardcore")}));
    outline.setFilterText(QStringLiteral("ground"));  // description only
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Gravity")});
    outline.setFilterText(QStringLiteral("Rules"));   // a category's name alone keeps nothing
    EXPECT_TRUE(shownNames().isEmpty());
    outline.setFilterText(QString());
    // Clearing the filter brings back all four settings, and the helper checks again that their
    // categories are open.
    EXPECT_EQ(shownNames().size(), 4);
}

} // namespace
} // namespace vx::test
