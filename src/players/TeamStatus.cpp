#include "players/TeamStatus.h"

#include <algorithm>
#include <charconv>

namespace vx {

namespace {

constexpr std::size_t kMinimumTokens = 10;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A plain loop: find_first_of would call memchr once per character.
void splitTokens(std::string_view line, std::vector<std::string_view> &tokens)
{
    tokens.clear();
    const std::size_t size = line.size();
    std::size_t i = 0;
    for (;;) {
        while (i < size && isBlank(line[i]))
            ++i;
        if (i == size)
            return;
        const std::size_t start = i;
        while (i < size && !isBlank(line[i]))
            ++i;
        tokens.push_back(line.substr(start, i - start));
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
    rows.reserve(static_cast<std::size_t>(std::count(reply.begin(), reply.end(), '\n')));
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
