#include "players/TeamStatus.h"

#include "base/TextUtils.h"

#include <array>
#include <charconv>

namespace vx {

namespace {

// The engine prints the address padded to this many characters and the qport
// right after it with no blank, so an address that fills them all runs into a
// six-character (negative) qport.
constexpr std::size_t kAddressWidth = 22;

// A carriage return counts as a blank, so a reply with CR LF line ends still
// reads.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Digits only; "007" is client 7. Anything else (a heading, a ruler) is no
// client number.
bool readClientNumber(std::string_view token, unsigned long long &number)
{
    const char *end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, number);
    return ec == std::errc{} && ptr == end;
}

// A signed decimal number and nothing else.
bool isInteger(std::string_view token)
{
    long long value = 0;
    const char *end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    return !token.empty() && ec == std::errc{} && ptr == end;
}

// Reads blank-separated tokens from either end of one line without ever
// splitting the middle, so a long line costs nothing but the scan.
// The text with its runs of blanks as single spaces and none at its ends.
std::string singleSpaced(std::string_view text)
{
    std::string spaced;
    bool blank = false;
    for (const char c : text) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !spaced.empty())
            spaced += ' ';
        blank = false;
        spaced += c;
    }
    return spaced;
}

// The name column as the engine prints it: the name, then "^7" so that its
// colours end there, then blanks up to its width.
std::string rawNameOf(std::string_view column)
{
    std::string name = singleSpaced(column);
    if (name.ends_with("^7"))
        name.resize(name.size() - 2);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

class LineEnds final {
public:
    explicit LineEnds(std::string_view line) : m_line(line), m_back(line.size()) {}

    bool takeFront(std::string_view &token)
    {
        while (m_front < m_back && isBlank(m_line[m_front]))
            ++m_front;
        if (m_front == m_back)
            return false;
        const std::size_t start = m_front;
        while (m_front < m_back && !isBlank(m_line[m_front]))
            ++m_front;
        token = m_line.substr(start, m_front - start);
        return true;
    }

    bool takeBack(std::string_view &token)
    {
        while (m_back > m_front && isBlank(m_line[m_back - 1]))
            --m_back;
        if (m_back == m_front)
            return false;
        const std::size_t end = m_back;
        while (m_back > m_front && !isBlank(m_line[m_back - 1]))
            --m_back;
        token = m_line.substr(m_back, end - m_back);
        return true;
    }

    // What is left between the tokens taken.
    std::string_view middle() const { return m_line.substr(m_front, m_back - m_front); }

private:
    std::string_view m_line;
    std::size_t m_front = 0;
    std::size_t m_back;
};

// The address and the qport from the token before the rate. When that token
// is no number, the two are joined: the address fills its width and the
// qport follows it.
bool takeAddressAndQport(LineEnds &ends, std::string_view &address)
{
    std::string_view token;
    if (!ends.takeBack(token))
        return false;
    if (isInteger(token))
        return ends.takeBack(address);
    if (token.size() <= kAddressWidth || !isInteger(token.substr(kAddressWidth)))
        return false;
    address = token.substr(0, kAddressWidth);
    return true;
}

// The engine prints the port as a signed 16-bit number, so every port above
// 32767 comes out negative ("198.51.100.23:-25536" is port 40000).
std::string withRealPort(std::string_view address)
{
    const std::size_t colon = address.rfind(':');
    if (colon == std::string_view::npos || colon + 1 >= address.size() || address[colon + 1] != '-')
        return std::string(address);
    const std::string_view digits = address.substr(colon + 2);
    int port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 32768)
        return std::string(address);
    return std::string(address.substr(0, colon + 1)) + std::to_string(65536 - port);
}

// One player from one line, or false when the line is no player row. The
// fixed columns are read from both ends; the name is whatever lies between
// and may be empty (a name of colour codes alone is empty as plain text).
bool readRow(std::string_view line, PlayerInst &row)
{
    LineEnds ends(line);
    std::array<std::string_view, 4> front; // slot, score, ping, guid
    for (auto &token : front)
        if (!ends.takeFront(token))
            return false;
    unsigned long long client = 0;
    if (!readClientNumber(front[0], client))
        return false;

    std::string_view rate, address, lastMessage, team;
    if (!ends.takeBack(rate) || !isInteger(rate) || !takeAddressAndQport(ends, address) ||
        !ends.takeBack(lastMessage) || !isInteger(lastMessage) || !ends.takeBack(team) || !isInteger(team))
        return false;

    row.identifier = std::to_string(client);
    row.score = front[1];
    row.ping = front[2];
    row.guid = front[3];
    row.rawName = rawNameOf(ends.middle());
    row.name = singleSpaced(stringByStrippingColorCodes(row.rawName));
    row.team = team;
    row.ipaddress = withRealPort(address);
    return true;
}

} // namespace

std::vector<PlayerInst> parseTeamStatus(std::string_view reply)
{
    // No room is reserved up front: a reply may be nothing but line feeds.
    std::vector<PlayerInst> rows;
    PlayerInst row;
    std::size_t pos = 0;
    while (pos < reply.size()) {
        if (reply[pos] == '\n') { // empty lines cost one step each
            ++pos;
            continue;
        }
        std::size_t newline = reply.find('\n', pos);
        if (newline == std::string_view::npos)
            newline = reply.size();
        const std::string_view line = reply.substr(pos, newline - pos);
        pos = newline + 1;

        if (!readRow(line, row) || row.name == "democlient")
            continue;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace vx
