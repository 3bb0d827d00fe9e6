/*
 * Makes preference descriptions as plain values. Each maker for a type goes through one common
 * function and then sets what only its type needs; withNote and multiline take a finished
 * description and return it changed, so calls can be nested inside a list. Nothing is checked
 * here: limits and refusals are only carried along for PreferencesModel to apply.
 */
#include "preferences/PreferenceDescription.h"

#include <utility>

namespace vx {

namespace {

// Sets what every type shares. Limits, choices, refusal, multiline and note stay at the defaults
// of the struct until a caller fills them.
PreferenceDescription described(std::string key, std::string group, std::string label, PreferenceType type,
                                PreferenceValue defaultValue, WhenApplied applied)
{
    PreferenceDescription d;
    d.key = std::move(key);
    d.group = std::move(group);
    d.label = std::move(label);
    d.type = type;
    d.defaultValue = std::move(defaultValue);
    d.applied = applied;
    return d;
}

} // namespace

PreferenceDescription boolPreference(std::string key, std::string group, std::string label, bool defaultValue,
                                     WhenApplied applied)
{
    return described(std::move(key), std::move(group), std::move(label), PreferenceType::Bool, defaultValue, applied);
}

PreferenceDescription intPreference(std::string key, std::string group, std::string label, long long defaultValue,
                                    long long minimum, long long maximum, WhenApplied applied)
{
    PreferenceDescription d =
        described(std::move(key), std::move(group), std::move(label), PreferenceType::Int, defaultValue, applied);
    // Both ends are allowed values. The default is not compared with them.
    d.minimum = minimum;
    d.maximum = maximum;
    return d;
}

PreferenceDescription textPreference(std::string key, std::string group, std::string label, std::string defaultValue,
                                     std::function<std::string(const std::string &)> refusal, WhenApplied applied)
{
    PreferenceDescription d = described(std::move(key), std::move(group), std::move(label), PreferenceType::Text,
                                        std::move(defaultValue), applied);
    // May be empty, which means any text is accepted; test it before calling, since calling an
    // empty std::function throws.
    d.refusal = std::move(refusal);
    return d;
}

PreferenceDescription choicePreference(std::string key, std::string group, std::string label,
                                       std::vector<PreferenceChoice> choices, std::string defaultValue,
                                       WhenApplied applied)
{
    PreferenceDescription d = described(std::move(key), std::move(group), std::move(label), PreferenceType::Choice,
                                        std::move(defaultValue), applied);
    // The default is one of the stored values, not one of the labels shown.
    d.choices = std::move(choices);
    return d;
}

// The empty group is what marks the entry as the program's own.
PreferenceDescription keptPreference(std::string key, PreferenceValue defaultValue)
{
    // The kind of value decides the type: true gives Bool, a long long gives Int and a string
    // gives Text. A Choice cannot be made this way.
    const PreferenceType type = std::holds_alternative<bool>(defaultValue)        ? PreferenceType::Bool
                                : std::holds_alternative<long long>(defaultValue) ? PreferenceType::Int
                                                                                  : PreferenceType::Text;
    return described(std::move(key), {}, {}, type, std::move(defaultValue), WhenApplied::AtOnce);
}

// Works on its own copy, so a description passed by name stays as it was.
PreferenceDescription withNote(PreferenceDescription description, std::string note)
{
    description.note = std::move(note);
    return description;
}

// Meant for Text; the type is not tested.
PreferenceDescription multiline(PreferenceDescription description)
{
    description.multiline = true;
    return description;
}

// Takes in the program's own entries too, as they need their defaults just as much.
std::map<std::string, PreferenceValue> preferenceDefaults(const std::vector<PreferenceDescription> &descriptions)
{
    std::map<std::string, PreferenceValue> defaults;
    // A key listed twice would keep the later default, while PreferencesModel::find takes the
    // first entry, so keys have to be unique.
    for (const auto &description : descriptions)
        defaults[description.key] = description.defaultValue;
    return defaults;
}

} // namespace vx
