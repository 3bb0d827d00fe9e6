#pragma once

#include "base/Observers.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace vx {

// One piece of the console: a command's echo ("] status\n") and the reply
// that belongs to it, as the server sent it (colour codes kept). Either may
// be empty.
struct ConsoleEntry {
    std::string echo;
    std::string reply;

    // What the console shows: the echo and the reply without colour codes,
    // ended by a line feed when the reply has none (a failure's text), so
    // that the next entry starts on a line of its own.
    std::string text() const;
};

// What the remote console shows and recalls, as a model that knows no
// widget: the entries written since the connect attempt began, and the
// command history. Changed on the main thread only; views follow the
// notifications.
class ConsoleLog final {
public:
    // The newest entries are kept: a server answering with megabytes of line
    // feeds at every refresh must not grow the console without end.
    static constexpr std::size_t kMaxEntries = 10'000;
    static constexpr std::size_t kMaxBytes = 16u << 20; // the newest entry is kept whatever its size

    // Writes one entry whole, so that no other command's text can land
    // between a command and its reply.
    void append(ConsoleEntry entry);
    void clear();
    const std::deque<ConsoleEntry> &entries() const { return m_entries; }

    // Every command in the order sent, duplicates and empty ones kept.
    void addToHistory(const std::string &command);
    void clearHistory();
    const std::vector<std::string> &history() const { return m_history; }

    // The entry just written; older entries may have been dropped before it.
    Observers<const ConsoleEntry &> &appended() { return m_appended; }
    Observers<> &cleared() { return m_cleared; }
    // After a command was added to the history or the history was emptied.
    Observers<> &historyChanged() { return m_historyChanged; }

private:
    std::deque<ConsoleEntry> m_entries;
    std::size_t m_bytes = 0;
    std::vector<std::string> m_history;
    Observers<const ConsoleEntry &> m_appended;
    Observers<> m_cleared;
    Observers<> m_historyChanged;
};

} // namespace vx
