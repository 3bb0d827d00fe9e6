#pragma once

#include "platform/Preferences.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vx {

enum class PreferenceType { Bool, Int, Text, Choice };

// Whether the program follows a change while it runs or reads the value
// only when it starts.
enum class WhenApplied { AtOnce, AfterRestart };

struct PreferenceChoice {
    std::string value; // as stored
    std::string label; // as shown
};

// One preference the console reads: where the Preferences window shows it,
// what it may hold and what it holds until the administrator sets it.
struct PreferenceDescription {
    std::string key;
    // The window's page; empty for what the program keeps for itself (the
    // window does not show it, Restore Defaults leaves it alone).
    std::string group;
    std::string label;
    PreferenceType type = PreferenceType::Text;
    // Of the type's own kind: bool, long long or text (a choice's value).
    PreferenceValue defaultValue;
    WhenApplied applied = WhenApplied::AtOnce;
    long long minimum = 0; // Int
    long long maximum = 0;
    std::vector<PreferenceChoice> choices; // Choice
    // Text: why a text is refused, empty when it may be stored.
    std::function<std::string(const std::string &)> refusal;
    bool multiline = false; // Text: one entry a line
    std::string note;       // a line of explanation under the field
};

// The descriptions, one call a preference.
PreferenceDescription boolPreference(std::string key, std::string group, std::string label, bool defaultValue,
                                     WhenApplied applied = WhenApplied::AtOnce);
PreferenceDescription intPreference(std::string key, std::string group, std::string label, long long defaultValue,
                                    long long minimum, long long maximum, WhenApplied applied = WhenApplied::AtOnce);
PreferenceDescription textPreference(std::string key, std::string group, std::string label, std::string defaultValue,
                                     std::function<std::string(const std::string &)> refusal = {},
                                     WhenApplied applied = WhenApplied::AtOnce);
PreferenceDescription choicePreference(std::string key, std::string group, std::string label,
                                       std::vector<PreferenceChoice> choices, std::string defaultValue,
                                       WhenApplied applied = WhenApplied::AtOnce);
// What the program keeps for itself under a default: not in the window.
PreferenceDescription keptPreference(std::string key, PreferenceValue defaultValue);

// Sets a note under the field and hands the description back, for the list.
PreferenceDescription withNote(PreferenceDescription description, std::string note);
// A text field of one entry a line.
PreferenceDescription multiline(PreferenceDescription description);

// Every default, for Preferences::registerDefaults.
std::map<std::string, PreferenceValue> preferenceDefaults(const std::vector<PreferenceDescription> &descriptions);

} // namespace vx
