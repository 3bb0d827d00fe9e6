#pragma once

#include "players/PlayerInst.h"

#include <cstddef>
#include <vector>

namespace vx {

// The player table as the logic sees it. "Table order" is the order shown on
// screen, which the administrator may have sorted.
class PlayerTable {
public:
    virtual ~PlayerTable() = default;
    // Every row in table order.
    virtual std::vector<PlayerInst> arrangedRows() const = 0;
    // The selected rows in table order.
    virtual std::vector<PlayerInst> selectedRows() const = 0;
    // Replaces every row and selects exactly the rows at `selected`
    // (indices into `rows`).
    virtual void showRows(std::vector<PlayerInst> rows, const std::vector<std::size_t> &selected) = 0;
};

} // namespace vx
