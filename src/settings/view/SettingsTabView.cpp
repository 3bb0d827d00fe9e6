/*
 * Lays out the page of either settings tab: the groups pane alone for the ranked kind, or the
 * groups pane above a gametypes pane, each in a titled box, for the unranked one.
 */
#include "settings/view/SettingsTabView.h"

#include "settings/view/SettingListPane.h"

#include <QGroupBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace vx {

namespace {

QGroupBox *boxed(const QString &title, QWidget *content)
{
    // The box has no parent until the caller places it, while the layout makes the content a child
    // of the box.
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

} // namespace

SettingsTabView::SettingsTabView(Kind kind, DvarSettingEditor &editor, QWidget *parent)
    : QWidget(parent), m_groups(new SettingListPane(tr("Groups"), editor))
{
    const bool ranked = kind == Kind::Ranked;
    setObjectName(ranked ? QStringLiteral("RankedSettingsView") : QStringLiteral("UnrankedSettingsView"));
    m_groups->setObjectName(QStringLiteral("settingGroups"));
    auto *layout = new QVBoxLayout(this);
    if (ranked) {
        // The pane was made without a parent; the layout makes it a child of this page.
        layout->addWidget(m_groups);
        return;
    }
    // Reached only for the unranked kind, so the pointer stays null on a ranked page.
    m_gametypes = new SettingListPane(tr("Gametypes"), editor);
    m_gametypes->setObjectName(QStringLiteral("gametypeSettings"));
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(boxed(tr("Server Settings"), m_groups));
    splitter->addWidget(boxed(tr("Gametype Settings"), m_gametypes));
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);
}

} // namespace vx
