#include "players/TeamStatus.h"

#include <charconv>

namespace vx {

namespace {

constexpr std::size_t kMinimumTokens = 10;

void splitTokens(std::string_view line, std::vector<std::string_view> &tokens)
{
    tokens.clear();
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = line.size();
        tokens.push_back(line.substr(start, end - start));
        pos = end;
    }
}

// Digits only; "007" is client 7. Anything else (a heading, a ruler) is no
// client number.
bool readClientNumber(std::string_view token, unsigned long long &number)
{
    const char *end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, number);
    return ec == std::errc{} && ptr == end;
}

} // namespace

std::vector<PlayerInst> parseTeamStatus(std::string_view reply)
{
    std::vector<PlayerInst> rows;
    std::vector<std::string_view> t;
    std::size_t pos = 0;
    while (pos <= reply.size()) {
        std::size_t newline = reply.find('\n', pos);
        if (newline == std::string_view::npos)
            newline = reply.size();
        const std::string_view line = reply.substr(pos, newline - pos);
        pos = newline + 1;

        splitTokens(line, t);
        const std::size_t n = t.size();
        unsigned long long client = 0;
        if (n < kMinimumTokens || !readClientNumber(t[0], client))
            continue;

        std::string name(t[4]);
        for (std::size_t i = 5; i <= n - 6; ++i) {
            name += ' ';
            name += t[i];
        }
        if (name == "democlient")
            continue;

        PlayerInst &row = rows.emplace_back();
        row.identifier = std::to_string(client);
        row.score = t[1];
        row.ping = t[2];
        row.guid = t[3];
        row.name = std::move(name);
        row.team = t[n - 5];
        row.ipaddress = t[n - 3];
    }
    return rows;
}

} // namespace vx
