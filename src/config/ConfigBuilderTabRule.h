#pragma once

namespace vx {

// The Config Builder tab selects every row of both its tables once a run: on
// the second time the tab is brought up (the first showing, as a rule, comes
// before a connection has filled the tables).
class ConfigBuilderTabRule final {
public:
    // Told whether the tab is the one shown, after every change of tabs; a
    // showing is counted when it becomes the one shown. True when the rows
    // are to be selected.
    bool tabShown(bool shown)
    {
        const bool broughtUp = shown && !m_shown;
        m_shown = shown;
        return broughtUp && ++m_showings == 2;
    }
    int showings() const { return m_showings; }

private:
    bool m_shown = false;
    int m_showings = 0;
};

} // namespace vx
