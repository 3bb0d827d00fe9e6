#pragma once

#include <string>
#include <vector>

namespace vx {

class Preferences;

// The reasons offered in the kick and ban sheet, kept in the preferences as
// one line per reason; the latest used comes first.
class ReasonPresets final {
public:
    static constexpr const char *kPreferenceKey = "playerActionReasons";
    static constexpr std::size_t kMaximumCount = 20;
    // Registered as the preference's default.
    static const char *defaultText();

    explicit ReasonPresets(Preferences &preferences);

    std::vector<std::string> reasons() const;
    // Puts a used reason first (once), dropping the oldest beyond the maximum.
    // An empty reason changes nothing.
    void remember(const std::string &reason);
    void setReasons(const std::vector<std::string> &reasons);
    // A reason as the sheet takes it: line feeds and tabs become blanks and
    // the ends are trimmed.
    static std::string cleaned(const std::string &reason);

private:
    Preferences &m_preferences;
};

} // namespace vx
