#pragma once

namespace vx {

class KeyHandlingTableView;

// The owner of a KeyHandlingTableView that removes its selected rows when the
// administrator presses Delete. A table without one passes Delete on.
class KeyHandlingTableViewDelegate {
public:
    virtual ~KeyHandlingTableViewDelegate() = default;
    virtual void deleteSelectionFromTableView(KeyHandlingTableView &table) = 0;
};

} // namespace vx
