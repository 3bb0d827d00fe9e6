#pragma once

#include "connection/ConnectionViews.h"

#include <QTabWidget>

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

private:
    MainTab tabOf(const QWidget *page) const;

    std::map<MainTab, QWidget *> m_pages;
};

} // namespace vx
