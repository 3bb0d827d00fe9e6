#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vx {

// What became of one line of a loaded configuration file.
enum class ConfigLineOutcome {
    Set,     // sent and accepted
    Refused, // the server answered with one of its refusals
    Failed,  // not sent (refused before sending, not connected) or no answer
    Skipped, // the line cannot be read as a setting that can be sent
    NotSent, // the load was stopped before it came to the setting
};

// "set", "refused", "failed", "skipped", "not sent".
const char *configLineOutcomeText(ConfigLineOutcome outcome);

struct ConfigLineReport {
    std::size_t line = 0; // 1-based
    std::string text;     // the line as written
    std::string name;     // the setting it names; empty when it names none
    ConfigLineOutcome outcome = ConfigLineOutcome::Set;
    std::string reason; // the server's reply or the console's reason; empty when set

    bool operator==(const ConfigLineReport &) const = default;
};

// What one load did, line by line and in sums: plain data that the window's
// end sheet and a command-line client print alike.
struct ConfigLoadResult {
    // Every setting line and every skipped line, in file order.
    std::vector<ConfigLineReport> lines;
    std::size_t total = 0; // all of them: set, refused, failed, skipped and not sent
    std::size_t set = 0;
    std::size_t refused = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    std::size_t notSent = 0;
    bool cancelled = false; // Cancel or Stop Loading

    // Keeps the line and counts it.
    void add(ConfigLineReport report);
};

// The end sheet's sentence says who refused; a terminal's last line is short.
enum class ConfigSummaryWording { Sheet, Line };

// "287 of 300 settings set; 3 refused by the server; 10 lines skipped" (the
// line: "…; 3 refused; …"): the set count always, every other count only
// when it is not 0.
std::string configLoadSummary(const ConfigLoadResult &result,
                              ConfigSummaryWording wording = ConfigSummaryWording::Sheet);

// "line 12: g_motd: refused: g_motd is write protected." One line however
// the reason is broken; a line without a name leaves that part out.
std::string configLineReportText(const ConfigLineReport &report);

// Every line refused, failed or skipped, in file order: its report text,
// then the line as written, indented.
std::string configLoadProblems(const ConfigLoadResult &result);

} // namespace vx
