/*
 * Shows the settings tree through a filter model that sits between the view and the settings
 * model. Indexes of this view therefore belong to the filter, and viewIndex() converts those of
 * the settings model. New categories and filter texts are handed down to the models, after which
 * all branches are opened again. Plain key presses are first offered to the value cell of the
 * selected row, and those it cannot use go on to QTreeView.
 */
#include "settings/view/DvarSettingOutlineView.h"

#include "settings/view/DvarSettingDelegate.h"
#include "settings/view/DvarSettingFilterModel.h"
#include "settings/view/DvarSettingOutlineModel.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace vx {

DvarSettingOutlineView::DvarSettingOutlineView(DvarSettingEditor &editor, QWidget *parent)
    : QTreeView(parent), m_model(new DvarSettingOutlineModel(editor, this)), m_filter(new DvarSettingFilterModel(this))
{
    m_filter->setSourceModel(m_model);
    setModel(m_filter);
    // The view does not take ownership of a delegate, so the parent given here is what deletes it.
    setItemDelegate(new DvarSettingDelegate(this));
    // Lets the tree measure one row and use its height for all, which holds only while every row
    // is equally tall.
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // AnyKeyPressed is left out, so typed letters search the rows instead of opening an editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(DvarSettingOutlineModel::NameColumn, QHeaderView::Interactive);
    header()->setSectionResizeMode(DvarSettingOutlineModel::ValueColumn, QHeaderView::Interactive);
    header()->resizeSection(DvarSettingOutlineModel::NameColumn, 220);
    header()->resizeSection(DvarSettingOutlineModel::ValueColumn, 140);
    // New rows of a filter change open too, so the matches stay in sight.
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &QTreeView::expandAll);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &QTreeView::expandAll);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &QTreeView::expandAll);
}

DvarSettingOutlineView::~DvarSettingOutlineView() = default;

void DvarSettingOutlineView::setCategories(std::vector<std::shared_ptr<DvarSettingCategory>> categories)
{
    m_model->setCategories(std::move(categories));
    expandAll();
}

void DvarSettingOutlineView::setFilterText(const QString &text)
{
    m_filter->setFilterText(text);
    expandAll();
}

QModelIndex DvarSettingOutlineView::viewIndex(const QModelIndex &settingsIndex) const
{
    // The result is invalid while the filter hides the row.
    return m_filter->mapFromSource(settingsIndex);
}

bool DvarSettingOutlineView::actOnSelectedValue(const QKeyEvent &event)
{
    // Rows are selected whole, but the current cell is mostly the name: the
    // keys go to the row's value cell.
    const QModelIndex current = currentIndex();
    // The current cell can stay on a row that is no longer selected; a key must not change a value
    // there.
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), current.parent()))
        return false;
    const QModelIndex value = current.siblingAtColumn(DvarSettingOutlineModel::ValueColumn);
    // A category's value cell has neither flag, so these keys fall through to QTreeView.
    const Qt::ItemFlags flags = value.flags();
    switch (event.key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
        if (!(flags & Qt::ItemIsUserCheckable))
            return false;
        // The model toggles whatever state it is handed.
        model()->setData(value, Qt::Checked, Qt::CheckStateRole);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (!(flags & Qt::ItemIsEditable))
            return false;
        // NoUpdate moves the current cell to the value and leaves the row selection alone.
        selectionModel()->setCurrentIndex(value, QItemSelectionModel::NoUpdate);
        edit(value);
        return true;
    default:
        return false;
    }
}

void DvarSettingOutlineView::keyPressEvent(QKeyEvent *event)
{
    // Enter on the keypad comes with KeypadModifier and has to count as plain.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    // While an editor is open, the keys are not taken for the row.
    if (plain && state() != EditingState && actOnSelectedValue(*event)) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

} // namespace vx
