/*
 * Stands between text typed by the administrator and the typed values in the store. setText runs
 * check, which turns the text into a value or a reason against it, and only a value goes on to
 * store, which writes it and tells the listeners. The description of a key steers each step: its
 * type picks the store's getter, the rules of the check and, through the value, the setter.
 * Descriptions are fixed at construction, while values are read from the store each time.
 */
#include "preferences/PreferencesModel.h"

#include "base/PlainNumber.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace vx {

namespace {

// The whole text must be a number: "-5" gives -5, while an empty text, "-", "+5", " 5" and "5s"
// give nothing.
std::optional<long long> wholeNumber(const std::string &text)
{
    const std::string_view digits = !text.empty() && text.front() == '-' ? std::string_view(text).substr(1) : text;
    if (!isDigitString(digits))
        return std::nullopt;
    long long number = 0;
    // from_chars reports a number that does not fit: 9223372036854775808, one above the largest
    // long long, is refused and not cut down. It also leaves the locale out of it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

} // namespace

PreferencesModel::PreferencesModel(Preferences &store, std::vector<PreferenceDescription> descriptions)
    : m_store(store), m_descriptions(std::move(descriptions))
{
}

// Null for an unknown key. The pointer leads into m_descriptions and is good for as long as the
// model is.
const PreferenceDescription *PreferencesModel::find(const std::string &key) const
{
    const auto it = std::find_if(m_descriptions.begin(), m_descriptions.end(),
                                 [&key](const PreferenceDescription &d) { return d.key == key; });
    return it == m_descriptions.end() ? nullptr : &*it;
}

std::vector<std::string> PreferencesModel::groups() const
{
    std::vector<std::string> groups;
    // A page takes its place from its first entry; later entries of the same group add nothing,
    // even when others stand between.
    for (const auto &description : m_descriptions)
        if (!description.group.empty() &&
            std::find(groups.begin(), groups.end(), description.group) == groups.end())
            groups.push_back(description.group);
    return groups;
}

PreferenceValue PreferencesModel::value(const std::string &key) const
{
    const PreferenceDescription *description = find(key);
    // An unknown key is read as text, not refused.
    const PreferenceType type = description ? description->type : PreferenceType::Text;
    switch (type) {
    case PreferenceType::Bool:
        return m_store.boolValue(key);
    case PreferenceType::Int:
        return m_store.intValue(key);
    case PreferenceType::Text:
    case PreferenceType::Choice:
        break;
    }
    return m_store.stringValue(key);
}

// Spells values as check reads them, so what it returns for a Bool or an Int can be handed back to
// setText.
std::string PreferencesModel::text(const std::string &key) const
{
    const PreferenceValue held = value(key);
    if (const bool *on = std::get_if<bool>(&held))
        return *on ? "true" : "false";
    if (const long long *number = std::get_if<long long>(&held))
        return std::to_string(*number);
    return std::get<std::string>(held);
}

// Stores nothing. The answer holds either a value and an empty reason, or no value and a sentence
// to show.
PreferencesModel::Checked PreferencesModel::check(const std::string &key, const std::string &text) const
{
    const PreferenceDescription *description = find(key);
    if (!description)
        return {std::nullopt, "There is no preference \"" + key + "\"."};
    switch (description->type) {
    case PreferenceType::Bool:
        if (text == "true" || text == "false")
            return {PreferenceValue(text == "true"), {}};
        return {std::nullopt, "Either true or false."};
    case PreferenceType::Int: {
        const std::optional<long long> number = wholeNumber(text);
        if (number && *number >= description->minimum && *number <= description->maximum)
            return {PreferenceValue(*number), {}};
        return {std::nullopt, "A whole number from " + std::to_string(description->minimum) + " to " +
                                  std::to_string(description->maximum) + "."};
    }
    case PreferenceType::Choice: {
        for (const auto &choice : description->choices)
            if (choice.value == text)
                return {PreferenceValue(text), {}};
        // Two choices read: One of "sqlite" or "postgresql". With three, a comma parts the first
        // two and "or" comes before the last. The test for the first entry comes first, so a
        // single choice gets no "or".
        std::string reason = "One of ";
        for (std::size_t i = 0; i < description->choices.size(); ++i)
            reason += (i == 0 ? "" : i + 1 == description->choices.size() ? " or " : ", ") +
                      std::string("\"") + description->choices[i].value + "\"";
        return {std::nullopt, reason + "."};
    }
    case PreferenceType::Text:
        break;
    }
    // Only Text gets here, as the other types have returned by now. No refusal function means any
    // text will do.
    if (description->refusal)
        if (std::string reason = description->refusal(text); !reason.empty())
            return {std::nullopt, std::move(reason)};
    return {PreferenceValue(text), {}};
}

std::string PreferencesModel::setText(const std::string &key, const std::string &text)
{
    Checked checked = check(key, text);
    if (!checked.value)
        return checked.reason;
    // find cannot be null here: check gives no value for an unknown key.
    store(*find(key), *checked.value);
    return {};
}

// Drops the reason, so a refused change passes in silence; meant for keys of type Bool.
void PreferencesModel::setBool(const std::string &key, bool value) { setText(key, value ? "true" : "false"); }

// Goes through store, so only preferences that differ from their default are written and
// announced. The defaults are not run through check.
void PreferencesModel::restoreDefaults()
{
    for (const auto &description : m_descriptions)
        if (!description.group.empty())
            store(description, description.defaultValue);
}

void PreferencesModel::store(const PreferenceDescription &description, const PreferenceValue &stored)
{
    // An equal value is neither written nor announced, so a listener that sets the same value
    // again does not start an endless round.
    if (value(description.key) == stored)
        return;
    if (const bool *on = std::get_if<bool>(&stored))
        m_store.setBool(description.key, *on);
    else if (const long long *number = std::get_if<long long>(&stored))
        m_store.setInt(description.key, *number);
    else
        m_store.setString(description.key, std::get<std::string>(stored));
    // Comes after the write, so a listener that reads the key finds the new value.
    m_changed.notify(description.key);
}

} // namespace vx
