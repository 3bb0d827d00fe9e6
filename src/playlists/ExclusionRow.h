#pragma once

#include <string>

namespace vx {

// One playlist exclusion as the table shows it: display names, or the
// wildcards below. A name the catalogs do not know is the dvar name that the
// server reported.
struct ExclusionRow {
    static constexpr const char *kAnyGametype = "<any gametype>";
    static constexpr const char *kAnyMap = "<any map>";

    std::string gametype;
    std::string map; // a display name despite the "map_dvar" key of the row

    bool anyGametype() const { return gametype == kAnyGametype; }
    bool anyMap() const { return map == kAnyMap; }

    friend bool operator==(const ExclusionRow &, const ExclusionRow &) = default;
    friend auto operator<=>(const ExclusionRow &, const ExclusionRow &) = default;
};

} // namespace vx
