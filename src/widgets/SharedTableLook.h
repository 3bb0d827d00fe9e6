#pragma once

class QTableView;

namespace vx {

// What every table of the window shares: rows at the platform's compact
// height (one line of text and a little air), and no Tab navigation between
// cells, so Tab and Shift+Tab move to the next control as everywhere else.
void applySharedTableLook(QTableView &table);

} // namespace vx
