#include "app/window/MainTabWidget.h"

#include <QVBoxLayout>

namespace vx {

const std::vector<MainTab> &MainTabWidget::allTabs()
{
    static const std::vector<MainTab> all{MainTab::Players,          MainTab::Maps,     MainTab::Playlists,
                                          MainTab::RankedSettings,   MainTab::UnrankedSettings,
                                          MainTab::Messages,         MainTab::ConfigBuilder, MainTab::Console};
    return all;
}

MainTabWidget::MainTabWidget(QWidget *parent) : QTabWidget(parent)
{
    setAccessibleName(QStringLiteral("Main tabs"));
    setDocumentMode(true);
    for (MainTab tab : allTabs()) {
        // Parented here, so a page taken out of the tab bar lives on with us.
        auto *page = new QWidget(this);
        page->setAccessibleName(QString::fromUtf8(mainTabLabel(tab)));
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        m_pages[tab] = page;
    }
    setTabs(allTabs());
}

void MainTabWidget::setTabPage(MainTab tab, QWidget *content)
{
    QWidget *page = m_pages.at(tab);
    page->layout()->addWidget(content);
}

MainTab MainTabWidget::tabOf(const QWidget *page) const
{
    for (const auto &[tab, widget] : m_pages)
        if (widget == page)
            return tab;
    return MainTab::Console;
}

std::vector<MainTab> MainTabWidget::tabs() const
{
    std::vector<MainTab> shown;
    for (int i = 0; i < count(); ++i)
        shown.push_back(tabOf(widget(i)));
    return shown;
}

void MainTabWidget::setTabs(const std::vector<MainTab> &tabs)
{
    clear();
    for (MainTab tab : tabs)
        addTab(m_pages.at(tab), QString::fromUtf8(mainTabLabel(tab)));
}

void MainTabWidget::selectTab(MainTab tab)
{
    const int i = indexOf(m_pages.at(tab));
    if (i >= 0)
        setCurrentIndex(i);
}

MainTab MainTabWidget::selectedTab() const { return tabOf(currentWidget()); }

} // namespace vx
