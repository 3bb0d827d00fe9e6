#pragma once

namespace vx {

// The Config Builder tab selects every row of both its tables once a run: on
// the second time the tab is brought up (the first showing has nothing to
// choose from before a connection).
class ConfigBuilderTabRule final {
public:
    // Counts one selection of the tab; true when the rows are to be selected.
    bool tabSelected() { return ++m_selections == 2; }
    int selections() const { return m_selections; }

private:
    int m_selections = 0;
};

} // namespace vx
