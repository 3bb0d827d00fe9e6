#include "widgets/SharedTableLook.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

namespace vx {

void applySharedTableLook(QTableView &table)
{
    table.setTabKeyNavigation(false);
    // The style's default leaves room for an editor in every row; a table read
    // row by row wants the compact height that native item views use.
    const int rowHeight = QFontMetrics(table.font()).height() + 4;
    QHeaderView *rows = table.verticalHeader();
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
}

} // namespace vx
