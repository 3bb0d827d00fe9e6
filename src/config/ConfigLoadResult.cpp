/*
 * Gathers the outcome of each line of a configuration load and turns it into text. Reports enter
 * through add(), which moves the counters and the list together; the summary then reads the
 * counters alone, while the problem list walks the stored reports. Reasons and quoted file lines
 * pass through the same folding helper, so a line break in either does not reach the output.
 */
#include "config/ConfigLoadResult.h"

#include "base/TextUtils.h"

namespace vx {

namespace {

// A line of a whole file may be long; the report shows its start.
constexpr std::size_t kShownTextLength = 120;

// Replies end in a line break and may hold several lines (a refusal and the
// dvar's domain): the report keeps to one line.
std::string oneLine(std::string_view text)
{
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            // A gap is only noted here and written before the next visible character, so runs
            // shrink to one space and white space at either end vanishes: " a\r\n\tb\n" gives "a
            // b".
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::string shownLineText(const std::string &text)
{
    if (codePointCount(text) <= kShownTextLength)
        return text;
    std::size_t pos = 0;
    char32_t cp = 0;
    // Steps by whole code points, so the cut never splits a UTF-8 sequence; 121 ASCII letters give
    // the first 120 and the ellipsis.
    for (std::size_t count = 0; count < kShownTextLength && pos < text.size(); ++count)
        nextUtf8CodePoint(text, pos, cp);
    return text.substr(0, pos) + "\xE2\x80\xA6"; // an ellipsis
}

} // namespace

const char *configLineOutcomeText(ConfigLineOutcome outcome)
{
    switch (outcome) {
    case ConfigLineOutcome::Set:
        return "set";
    case ConfigLineOutcome::Refused:
        return "refused";
    case ConfigLineOutcome::Failed:
        return "failed";
    case ConfigLineOutcome::Skipped:
        return "skipped";
    case ConfigLineOutcome::NotSent:
        return "not sent";
    }
    return "";
}

void ConfigLoadResult::add(ConfigLineReport report)
{
    // Counted for every outcome, so the total equals the sum of the five other counters as long as
    // lines come in only through here.
    ++total;
    switch (report.outcome) {
    case ConfigLineOutcome::Set:
        ++set;
        break;
    case ConfigLineOutcome::Refused:
        ++refused;
        break;
    case ConfigLineOutcome::Failed:
        ++failed;
        break;
    case ConfigLineOutcome::Skipped:
        ++skipped;
        break;
    case ConfigLineOutcome::NotSent:
        ++notSent;
        break;
    }
    lines.push_back(std::move(report));
}

std::string configLoadSummary(const ConfigLoadResult &result, ConfigSummaryWording wording)
{
    std::string summary = formatText("%u of %u %@ set", result.set, result.total, result.total == 1 ? "setting" : "settings");
    // Appends straight to the summary, so the order of the calls is the order of the sentence: 3
    // set, 1 failed and 1 skipped give "3 of 5 settings set; 1 failed; 1 line skipped".
    const auto part = [&](std::size_t count, const char *text) {
        if (count > 0)
            summary += formatText("; %u %@", count, text);
    };
    part(result.refused, wording == ConfigSummaryWording::Sheet ? "refused by the server" : "refused");
    part(result.failed, "failed");
    part(result.notSent, "not sent after the load was stopped");
    part(result.skipped, result.skipped == 1 ? "line skipped" : "lines skipped");
    return summary;
}

std::string configLineReportText(const ConfigLineReport &report)
{
    std::string text = formatText("line %u: ", report.line);
    if (!report.name.empty())
        text += report.name + ": ";
    text += configLineOutcomeText(report.outcome);
    // Folded before the test, so a reply of nothing but line breaks adds no stray colon.
    const std::string reason = oneLine(report.reason);
    if (!reason.empty())
        text += ": " + reason;
    if (report.name.empty())
        text += formatText(" (%@)", shownLineText(oneLine(report.text)));
    return text;
}

std::string configLoadProblems(const ConfigLoadResult &result)
{
    std::string problems;
    for (const auto &report : result.lines) {
        // Settings that were not sent show up only as a count in the summary. The result may be
        // empty, which the loader takes as the sign to show a plain alert without details.
        if (report.outcome == ConfigLineOutcome::Set || report.outcome == ConfigLineOutcome::NotSent)
            continue;
        writeLine(problems, configLineReportText(report));
        if (!report.name.empty()) // else the text is there already
            writeLine(problems, "    " + shownLineText(oneLine(report.text)));
    }
    return problems;
}

} // namespace vx
