// Leaving a tab that has a leave guard: the tab widget asks first and brings
// the tab back when the answer is to stay.
#include "app/window/MainTabWidget.h"
#include "config/ConfigBuilderTabRule.h"

#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

using namespace vx;

class MainTabWidgetTest final : public QObject {
    Q_OBJECT

    // Clicks the tab bar where a tab stands, as the administrator does.
    static void clickTab(MainTabWidget &tabs, MainTab tab)
    {
        const int i = tabs.indexOf(tabs.page(tab));
        QVERIFY(i >= 0);
        QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(i).center());
        QCoreApplication::processEvents();
    }

private slots:
    void leavingAGuardedTabAsksAndStaysWhenTold()
    {
        MainTabWidget tabs;
        tabs.resize(900, 300);
        tabs.show();
        // A follower of the current tab like the Config Builder's: it looks
        // once the change has settled and counts the times it was brought up.
        ConfigBuilderTabRule rule;
        connect(&tabs, &QTabWidget::currentChanged, &tabs, [&] {
            QTimer::singleShot(0, &tabs, [&] {
                rule.tabShown(tabs.currentWidget() == tabs.page(MainTab::ConfigBuilder));
            });
        });
        int asked = 0;
        bool mayLeave = false;
        tabs.setLeaveGuard(MainTab::Playlists, [&] {
            ++asked;
            return mayLeave;
        });

        clickTab(tabs, MainTab::Playlists);
        QCOMPARE(asked, 0);
        clickTab(tabs, MainTab::ConfigBuilder);
        QCOMPARE(asked, 1);
        QCOMPARE(tabs.selectedTab(), MainTab::Playlists);
        QCOMPARE(rule.showings(), 0);

        mayLeave = true;
        clickTab(tabs, MainTab::ConfigBuilder);
        QCOMPARE(asked, 2);
        QCOMPARE(tabs.selectedTab(), MainTab::ConfigBuilder);
        QCOMPARE(rule.showings(), 1);

        // Other tabs are left without a word; so is a guarded tab that a
        // new tab set takes away.
        clickTab(tabs, MainTab::Players);
        tabs.selectTab(MainTab::Playlists);
        mayLeave = false;
        tabs.setTabs({MainTab::Players, MainTab::Console});
        QCOMPARE(asked, 2);
        QCOMPARE(tabs.selectedTab(), MainTab::Players);
        // A change the program makes is asked about like a click.
        tabs.setTabs(MainTabWidget::allTabs());
        tabs.selectTab(MainTab::Playlists);
        tabs.selectTab(MainTab::Console);
        QCOMPARE(asked, 3);
        QCOMPARE(tabs.selectedTab(), MainTab::Playlists);
    }

    // Once a change settles the bar says which tab is up and how often it
    // has been shown; a tab brought back by its guard is not counted again.
    void theBarAnnouncesTheSettledTabAndItsShowings()
    {
        MainTabWidget tabs;
        tabs.resize(900, 300);
        tabs.show();
        std::vector<std::pair<std::optional<MainTab>, int>> heard;
        tabs.tabShown().subscribe([&](std::optional<MainTab> tab, int count) { heard.emplace_back(tab, count); });
        const auto last = [&] { return heard.empty() ? std::pair<std::optional<MainTab>, int>{} : heard.back(); };
        tabs.setLeaveGuard(MainTab::Messages, [] { return false; });

        clickTab(tabs, MainTab::ConfigBuilder);
        QCOMPARE(last(), std::make_pair(std::optional(MainTab::ConfigBuilder), 1));
        clickTab(tabs, MainTab::Messages);
        QCOMPARE(last(), std::make_pair(std::optional(MainTab::Messages), 1));
        clickTab(tabs, MainTab::ConfigBuilder); // the guard keeps Messages
        QCOMPARE(last(), std::make_pair(std::optional(MainTab::Messages), 1));
        tabs.setLeaveGuard(MainTab::Messages, {});
        clickTab(tabs, MainTab::ConfigBuilder);
        QCOMPARE(last(), std::make_pair(std::optional(MainTab::ConfigBuilder), 2));

        // A new tab set settles once, however many tabs it passes through.
        tabs.setTabs({MainTab::Players, MainTab::Console});
        QCoreApplication::processEvents();
        QCOMPARE(last(), std::make_pair(std::optional(MainTab::Players), 1));
        tabs.setTabs({});
        QCoreApplication::processEvents();
        QCOMPARE(last(), std::make_pair(std::optional<MainTab>(), 0));
    }
};

QTEST_MAIN(MainTabWidgetTest)
#include "MainTabWidgetTest.moc"
