/*
 * Catches a few keys before QTableView sees them and turns them into row actions. keyPressEvent()
 * asks performKeyPressFromKeyDown(), whose result decides whether the event stops here or goes on
 * to the base class. Both actions start from selectedRow() and beep when it finds none.
 */
#include "widgets/KeyHandlingTableView.h"

#include "widgets/KeyHandlingTableViewDelegate.h"
#include "widgets/SharedTableLook.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace vx {

KeyHandlingTableView::KeyHandlingTableView(QWidget *parent) : QTableView(parent), m_beep(&QApplication::beep)
{
    applySharedTableLook(*this);
}

int KeyHandlingTableView::selectedRow() const
{
    // A view without a model has no selection model; returning -1 here also keeps
    // editSelectedRow() from reaching model().
    const QItemSelectionModel *selection = selectionModel();
    if (!selection)
        return -1;
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), current.parent()))
        return current.row();
    // The current row is not fully selected, so the highest row number with a selected cell is
    // taken: cells in rows 2 and 5 give 5.
    int last = -1;
    for (const QModelIndex &index : selection->selectedIndexes())
        last = std::max(last, index.row());
    return last;
}

bool KeyHandlingTableView::performKeyPressFromKeyDown(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return editSelectedRow();
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return deleteSelection();
    default:
        return false;
    }
}

bool KeyHandlingTableView::editSelectedRow()
{
    const int row = selectedRow();
    if (row < 0) {
        m_beep();
        // The beep is the answer to the key, so it counts as handled.
        return true;
    }
    const QHeaderView *header = horizontalHeader();
    // Walks the columns in the order they appear on screen, so after columns are moved the
    // leftmost visible editable one is still chosen.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        const QModelIndex index = model()->index(row, column, rootIndex());
        if (!(model()->flags(index) & Qt::ItemIsEditable))
            continue;
        // NoUpdate moves the current cell without altering which rows are selected.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        edit(index);
        // Editing starts with the whole text selected, ready to be typed over.
        for (QLineEdit *editor : viewport()->findChildren<QLineEdit *>())
            if (editor->isVisible())
                editor->selectAll();
        return true;
    }
    return false;
}

bool KeyHandlingTableView::deleteSelection()
{
    // Checked before the selection, so a table without a delegate passes the key on without a
    // beep.
    if (!m_delegate)
        return false;
    if (selectedRow() < 0) {
        m_beep();
        return true;
    }
    m_delegate->deleteSelectionFromTableView(*this);
    return true;
}

void KeyHandlingTableView::keyPressEvent(QKeyEvent *event)
{
    if (performKeyPressFromKeyDown(*event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace vx
