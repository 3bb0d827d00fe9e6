/*
 * Shows a changeable set of tabs over pages that are made once and kept by tab. setTabs only takes
 * pages out of the bar and puts them in again, so their contents outlast it. A change of the
 * current tab goes first through currentTabChanged, where a leave guard may take it back, and
 * then, from the event loop, through announceSelectedTab to the subscribers.
 */
#include "app/window/MainTabWidget.h"

#include <QTimer>
#include <QVBoxLayout>

namespace vx {

const std::vector<MainTab> &MainTabWidget::allTabs()
{
    static const std::vector<MainTab> all{MainTab::Players,          MainTab::Maps,     MainTab::Playlists,
                                          MainTab::RankedSettings,   MainTab::UnrankedSettings,
                                          MainTab::Messages,         MainTab::ConfigBuilder, MainTab::Records,
                                          MainTab::Console};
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
    // Connected first, so a change that is taken back is undone before the
    // other followers of the current tab look at it.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { currentTabChanged(index); });
    setTabs(allTabs());
    // Rebuilding the bar passes through several tabs at once; only where it
    // settles counts.
    connect(this, &QTabWidget::currentChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { announceSelectedTab(); }); });
}

void MainTabWidget::announceSelectedTab()
{
    std::optional<MainTab> selected;
    if (currentWidget())
        selected = tabOf(currentWidget());
    // The count rises only when the settled tab differs from the one last announced: Players to
    // Maps and back within one turn of the event loop leaves it as it was. The subscribers are
    // notified either way.
    if (selected && selected != m_announced)
        ++m_shownCounts[*selected];
    m_announced = selected;
    m_tabShown.notify(selected, selected ? m_shownCounts[*selected] : 0);
}

void MainTabWidget::setLeaveGuard(MainTab tab, std::function<bool()> mayLeave)
{
    m_leaveGuards[tab] = std::move(mayLeave);
}

void MainTabWidget::currentTabChanged(int index)
{
    if (m_reverting)
        return;
    QWidget *left = m_shownPage;
    QWidget *now = index >= 0 ? widget(index) : nullptr;
    // The guard is asked only when the page left is still in the bar and another one takes its
    // place.
    if (!m_settingTabs && left && now && left != now && indexOf(left) >= 0) {
        const auto guard = m_leaveGuards.find(tabOf(left));
        if (guard != m_leaveGuards.end() && guard->second && !guard->second()) {
            // setCurrentWidget emits currentChanged again; the flag keeps that nested call from
            // asking the guard a second time.
            m_reverting = true;
            setCurrentWidget(left);
            m_reverting = false;
            return;
        }
    }
    m_shownPage = now;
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
    // No page, or a strange one, also ends here, so a caller that must tell "none" checks
    // currentWidget first, as announceSelectedTab does.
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
    // clear and addTab change the current tab on their way. The flag keeps the guards out of it,
    // and m_shownPage is set once the bar is complete.
    m_settingTabs = true;
    clear();
    for (MainTab tab : tabs)
        addTab(m_pages.at(tab), QString::fromUtf8(mainTabLabel(tab)));
    m_settingTabs = false;
    m_shownPage = currentWidget();
}

void MainTabWidget::selectTab(MainTab tab)
{
    // A tab that is not in the bar has index -1, and the selection then stays as it is.
    const int i = indexOf(m_pages.at(tab));
    if (i >= 0)
        setCurrentIndex(i);
}

MainTab MainTabWidget::selectedTab() const { return tabOf(currentWidget()); }

} // namespace vx
