#pragma once

#include "connection/ConnectionViews.h"
#include "modules/WindowModule.h"

#include <QTabWidget>

#include <functional>
#include <map>

namespace vx {

// The main window's tabs. Every page exists from the start; the server
// connection decides which of them are shown.
class MainTabWidget final : public QTabWidget, public TabView {
    Q_OBJECT
public:
    explicit MainTabWidget(QWidget *parent = nullptr);

    // Puts a subsystem's view into its tab's page.
    void setTabPage(MainTab tab, QWidget *content);
    QWidget *page(MainTab tab) const { return m_pages.at(tab); }

    std::vector<MainTab> tabs() const override;
    void setTabs(const std::vector<MainTab> &tabs) override;
    void selectTab(MainTab tab) override;
    MainTab selectedTab() const override;

    static const std::vector<MainTab> &allTabs();

    // Asked when the administrator leaves `tab` for another shown tab; false
    // brings `tab` back at once. Changes of the tab set are not asked about.
    void setLeaveGuard(MainTab tab, std::function<bool()> mayLeave);

    // Told once the bar settles after every change of the current tab.
    TabShownNotices &tabShown() { return m_tabShown; }

private:
    MainTab tabOf(const QWidget *page) const;
    void currentTabChanged(int index);
    void announceSelectedTab();

    std::map<MainTab, QWidget *> m_pages;
    std::map<MainTab, std::function<bool()>> m_leaveGuards;
    // The page shown after the last change that stood.
    QWidget *m_shownPage = nullptr;
    bool m_settingTabs = false;
    bool m_reverting = false;
    TabShownNotices m_tabShown;
    std::map<MainTab, int> m_shownCounts;
    std::optional<MainTab> m_announced;
};

} // namespace vx
