/*
 * Turns player rows into a text and writes it to a path, in one of two layouts picked by the
 * path's extension. savePlayerList takes the rows as the table shows them, playerListText builds
 * the whole text in memory, and the writer gets it in a single call. Both layouts share the
 * opening lines and the column order of kPlayerColumns, and part only at the helpers that append a
 * row. A failed write ends in an alert and a false return.
 */
#include "players/PlayerListExport.h"

#include "platform/Alerts.h"
#include "platform/FileWriter.h"
#include "base/CsvText.h"
#include "base/TextUtils.h"
#include "players/PlayerTable.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vx {

namespace {

constexpr std::size_t kMinimumWidth = 5;
// Blanks added to the longest value of a column: 12 characters give a width of 14, while 3 or
// fewer stay at the minimum of 5.
constexpr std::size_t kPadding = 2;

// Widths are counted in characters, so a name outside ASCII keeps the
// columns after it aligned.
using RowValues = std::array<std::string_view, kPlayerColumnCount>;

void appendCsvRow(std::string &out, const RowValues &values)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0)
            out += ',';
        appendCsvField(out, values[i]);
    }
    out += '\n';
}

// The widths always exceed every value, so padding alone lays a row out.
void appendAlignedRow(std::string &out, const RowValues &values,
                      const std::array<std::size_t, kPlayerColumnCount> &widths)
{
    out += '\t';
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += values[i];
        // Must count the same way as the measuring pass in playerListText. The check below also
        // keeps the unsigned subtraction from wrapping to a huge count.
        const std::size_t length = codePointCount(values[i]);
        if (length < widths[i])
            out.append(widths[i] - length, ' ');
    }
    out += '\n';
}

// The array holds views, not copies, so the row must outlive it.
RowValues rowValues(const PlayerInst &row)
{
    RowValues values;
    for (std::size_t i = 0; i < kPlayerColumns.size(); ++i)
        values[i] = row.value(kPlayerColumns[i]);
    return values;
}

// A player picks his own name; the numbers (a negative guid among them) are
// ours and stay as they are, but the reader takes a GUID as any text.
void appendCsvPlayer(std::string &out, const PlayerInst &row)
{
    RowValues values = rowValues(row);
    // `values` only points at these two strings, so they have to live until the row is appended.
    const std::string name = csvSafeText(row.name);
    const std::string guid = csvSafeNumber(row.guid);
    for (std::size_t i = 0; i < kPlayerColumns.size(); ++i) {
        if (kPlayerColumns[i] == PlayerColumn::Name)
            values[i] = name;
        else if (kPlayerColumns[i] == PlayerColumn::Guid)
            values[i] = guid;
    }
    appendCsvRow(out, values);
}

} // namespace

PlayerListExport::PlayerListExport(PlayerTable &table, FileWriter &writer, Alerts &alerts, DateText dateText)
    : m_table(table), m_writer(writer), m_alerts(alerts), m_dateText(std::move(dateText))
{
}

PlayerListLayout PlayerListExport::layoutForPath(const std::filesystem::path &path)
{
    // The extension is the last one and includes its dot: "list.CSV" is comma-separated,
    // "list.csv.txt" is aligned.
    return caseInsensitiveCompare(path.extension().string(), ".csv") == 0 ? PlayerListLayout::CommaSeparated
                                                                           : PlayerListLayout::Aligned;
}

std::string PlayerListExport::playerListText(const std::vector<PlayerInst> &rows, PlayerListLayout layout,
                                             const std::string &dateText)
{
    // Both layouts start with these lines, so a comma-separated file also has text before its
    // column titles.
    std::string out = "Call of Duty - Black Ops\nPlayer list file\n" + generatedByLine(dateText) + "\n\n";

    RowValues header;
    for (std::size_t i = 0; i < kPlayerColumns.size(); ++i)
        header[i] = playerColumnTitle(kPlayerColumns[i]);

    if (layout == PlayerListLayout::CommaSeparated) {
        appendCsvRow(out, header);
        for (const auto &row : rows)
            appendCsvPlayer(out, row);
        return out;
    }

    // The header labels are not measured: the minimum width already holds them.
    std::array<std::size_t, kPlayerColumnCount> widths{};
    widths.fill(kMinimumWidth);
    // Every row is measured before the first is written, since one long value widens its column in
    // the header too.
    for (const auto &row : rows)
        for (std::size_t i = 0; i < kPlayerColumns.size(); ++i)
            widths[i] = std::max(widths[i], codePointCount(row.value(kPlayerColumns[i])) + kPadding);

    appendAlignedRow(out, header, widths);
    for (const auto &row : rows)
        appendAlignedRow(out, rowValues(row), widths);
    return out;
}

bool PlayerListExport::savePlayerList(const std::filesystem::path &path)
{
    // Without a date function the text is built with an empty date.
    const std::string text =
        playerListText(m_table.arrangedRows(), layoutForPath(path), m_dateText ? m_dateText() : std::string());
    const IoResult saved = m_writer.write(path, text);
    if (!saved) {
        m_alerts.showAlert("Player List Not Saved", "The player list could not be written to the file \"" +
                                                        path.string() + "\": " + saved.error);
        return false;
    }
    return true;
}

} // namespace vx
