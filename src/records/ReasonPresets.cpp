/*
 * Keeps the reasons as one newline-separated preference text, read afresh on each call, so no copy
 * here can go stale. Reading and writing both clean the entries and drop blanks and repeats, so
 * text edited elsewhere is tidied too.
 */
#include "records/ReasonPresets.h"

#include "base/TextUtils.h"
#include "platform/Preferences.h"

#include <algorithm>

namespace vx {

const char *ReasonPresets::defaultText()
{
    return "Cheating\nAbusive language\nTeam killing\nSpawn camping\nAdvertising";
}

ReasonPresets::ReasonPresets(Preferences &preferences) : m_preferences(preferences)
{
}

// Line feeds must go because they separate the stored entries. Each character is replaced singly,
// so "\r\n" inside a reason leaves two blanks.
std::string ReasonPresets::cleaned(const std::string &reason)
{
    std::string text = reason;
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return std::string(trimmed(text, " "));
}

std::vector<std::string> ReasonPresets::reasons() const
{
    std::vector<std::string> result;
    const std::string text = m_preferences.stringValue(kPreferenceKey);
    std::size_t start = 0;
    // With "a\nb", start goes 0, 2, 4 and the loop ends past size 3. A trailing line feed yields
    // one empty piece, which is skipped.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string reason = cleaned(text.substr(start, end - start));
        if (!reason.empty() && std::find(result.begin(), result.end(), reason) == result.end())
            result.push_back(std::move(reason));
        start = end + 1;
    }
    return result;
}

void ReasonPresets::setReasons(const std::vector<std::string> &reasons)
{
    std::string text;
    std::size_t count = 0;
    std::vector<std::string> seen;
    for (const auto &given : reasons) {
        std::string reason = cleaned(given);
        if (reason.empty() || std::find(seen.begin(), seen.end(), reason) != seen.end())
            continue;
        // Only distinct, non-empty reasons reach this count; the 21st ends the loop.
        if (count++ == kMaximumCount)
            break;
        if (!text.empty())
            text += '\n';
        text += reason;
        seen.push_back(std::move(reason));
    }
    m_preferences.setString(kPreferenceKey, text);
}

void ReasonPresets::remember(const std::string &reason)
{
    const std::string used = cleaned(reason);
    if (used.empty())
        return;
    std::vector<std::string> list = reasons();
    // Removing before inserting moves a known reason to the front instead of repeating it.
    list.erase(std::remove(list.begin(), list.end(), used), list.end());
    list.insert(list.begin(), used);
    setReasons(list);
}

} // namespace vx
