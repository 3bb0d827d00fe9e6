#pragma once

#include "base/Observers.h"
#include "preferences/PreferenceDescription.h"

#include <optional>
#include <string>
#include <vector>

namespace vx {

// The preferences as the Preferences window edits them: every value checked
// against its description before it is stored, the defaults put back on
// demand, and a notice to listeners for every key whose value changed, so
// what can follow a change follows it at once.
class PreferencesModel final {
public:
    PreferencesModel(Preferences &store, std::vector<PreferenceDescription> descriptions);

    const std::vector<PreferenceDescription> &descriptions() const { return m_descriptions; }
    const PreferenceDescription *find(const std::string &key) const;
    // The groups of the shown preferences, in the order they first appear.
    std::vector<std::string> groups() const;

    PreferenceValue value(const std::string &key) const;
    // The value as a field shows it ("true" or "false" for a switch).
    std::string text(const std::string &key) const;

    // A field's text checked: the value it stands for, or why it is refused.
    struct Checked {
        std::optional<PreferenceValue> value;
        std::string reason;
    };
    Checked check(const std::string &key, const std::string &text) const;
    // Stores the text when it passes, telling listeners when the value
    // changed; gives back why it was refused, empty when it was stored.
    std::string setText(const std::string &key, const std::string &text);
    void setBool(const std::string &key, bool value);
    // Every shown preference back at its default.
    void restoreDefaults();

    // The key whose stored value changed.
    using ChangeNotices = Observers<const std::string &>;
    ChangeNotices &changed() { return m_changed; }

private:
    void store(const PreferenceDescription &description, const PreferenceValue &value);

    Preferences &m_store;
    std::vector<PreferenceDescription> m_descriptions;
    ChangeNotices m_changed;
};

} // namespace vx
