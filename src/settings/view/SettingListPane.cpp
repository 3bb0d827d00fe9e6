/*
 * Builds a list of names beside a filter field and a settings outline, and links them to a
 * SettingListController. The controller fills the pane through the show methods, and a row picked
 * by the user goes back to it. Filter text goes straight to the outline without passing the
 * controller. The pane exists before its controller, so picks have no effect until attach() has
 * run.
 */
#include "settings/view/SettingListPane.h"

#include "settings/SettingListController.h"
#include "settings/view/DvarSettingOutlineView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace vx {

SettingListPane::SettingListPane(const QString &listTitle, DvarSettingEditor &editor, QWidget *parent)
    : QWidget(parent), m_list(new QListWidget(this)), m_filter(new QLineEdit(this)),
      m_outline(new DvarSettingOutlineView(editor, this))
{
    m_list->setAccessibleName(listTitle);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_filter->setPlaceholderText(tr("Filter by name, dvar or description"));
    m_filter->setAccessibleName(tr("Filter the settings of %1").arg(listTitle));
    m_filter->setClearButtonEnabled(true);
    m_outline->setAccessibleName(tr("Settings of the chosen entry of %1").arg(listTitle));

    auto *listSide = new QWidget(this);
    auto *listColumn = new QVBoxLayout(listSide);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(listTitle, listSide);
    title->setBuddy(m_list);
    listColumn->addWidget(title);
    listColumn->addWidget(m_list, 1);

    auto *outlineSide = new QWidget(this);
    auto *outlineColumn = new QVBoxLayout(outlineSide);
    outlineColumn->setContentsMargins(0, 0, 0, 0);
    outlineColumn->addWidget(m_filter);
    outlineColumn->addWidget(m_outline, 1);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(listSide);
    splitter->addWidget(outlineSide);
    // Extra width goes mostly to the outline.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 4);
    splitter->setChildrenCollapsible(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(m_filter, &QLineEdit::textChanged, m_outline, &DvarSettingOutlineView::setFilterText);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports -1 when no row is current; cast to std::size_t it would become a huge row
        // number.
        if (m_controller && row >= 0)
            m_controller->listSelectionChanged(std::size_t(row));
    });
}

SettingListPane::~SettingListPane() = default;

// Only the address is kept, so the controller must still exist whenever a row is picked.
void SettingListPane::attach(SettingListController &controller) { m_controller = &controller; }

void SettingListPane::showListNames(const std::vector<std::string> &names)
{
    // Refilling can change the current row, which must not look like a choice by the user. The
    // list's inner model is a separate object, so its signals still update the display.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const auto &name : names)
        m_list->addItem(QString::fromStdString(name));
}

void SettingListPane::showSelectedRow(std::optional<std::size_t> row)
{
    const QSignalBlocker block(m_list);
    // No row becomes -1, which leaves nothing current. Unblocked, the row shown here would go back
    // to the controller as a new pick.
    m_list->setCurrentRow(row ? int(*row) : -1);
}

void SettingListPane::showSettings(const std::vector<std::shared_ptr<DvarSettingCategory>> &categories)
{
    // The filter text is not touched, so it also narrows the new list's settings.
    m_outline->setCategories(categories);
}

} // namespace vx
