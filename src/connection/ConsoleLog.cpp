/*
 * Holds the console's entries and command history apart, so clearing one leaves the other, and
 * notifies the views after each change.
 */
#include "connection/ConsoleLog.h"

#include "base/TextUtils.h"

namespace vx {

std::string ConsoleEntry::text() const
{
    std::string shown = echo + stringByStrippingColorCodes(reply);
    if (!shown.empty() && shown.back() != '\n')
        shown += '\n';
    return shown;
}

void ConsoleLog::append(ConsoleEntry entry)
{
    // Counted before the move, which may leave the strings empty.
    m_bytes += entry.echo.size() + entry.reply.size();
    m_entries.push_back(std::move(entry));
    // Oldest entries go first: the 10,001st entry pushes out one, while a large one may push out
    // several.
    while (m_entries.size() > 1 && (m_entries.size() > kMaxEntries || m_bytes > kMaxBytes)) {
        m_bytes -= m_entries.front().echo.size() + m_entries.front().reply.size();
        m_entries.pop_front();
    }
    m_appended.notify(m_entries.back());
}

void ConsoleLog::clear()
{
    m_entries.clear();
    m_bytes = 0;
    m_cleared.notify();
}

void ConsoleLog::addToHistory(const std::string &command)
{
    m_history.push_back(command);
    m_historyChanged.notify();
}

void ConsoleLog::clearHistory()
{
    m_history.clear();
    m_historyChanged.notify();
}

} // namespace vx
