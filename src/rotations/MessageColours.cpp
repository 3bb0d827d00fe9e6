/*
 * Holds the colour table and splits a message into runs by its caret codes. One pass over the text
 * carries the current colour along, starting from the default one.
 */
#include "rotations/MessageColours.h"

namespace vx {

const std::array<MessageColour, 10> &messageColours()
{
    static const std::array<MessageColour, 10> colours{{
        {0, "Black", 0x000000},
        {1, "Red", 0xff3333},
        {2, "Green", 0x33ff33},
        {3, "Yellow", 0xffff33},
        {4, "Blue", 0x3366ff},
        {5, "Cyan", 0x33ffff},
        {6, "Magenta", 0xff33ff},
        {7, "White (default)", 0xffffff},
        {8, "Grey", 0x999999},
        {9, "Brown", 0x996633},
    }};
    return colours;
}

std::string colourCode(int tag) { return "^" + std::to_string(tag); }

std::vector<ColouredRun> colouredRuns(std::string_view message)
{
    std::vector<ColouredRun> runs;
    int colour = kDefaultMessageColour;
    const auto append = [&](char c) {
        // A run starts only when a character arrives, so a code at the end or two in a row leave
        // no empty run, and "^1a^1b" gives the single run "ab".
        if (runs.empty() || runs.back().colour != colour)
            runs.push_back({colour, {}});
        runs.back().text += c;
    };
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        // The length test comes before the look ahead, so a caret at the very end is text.
        // "a^1b^^2c" gives "a" in 7, "b^" in 1 and "c" in 2.
        if (c == '^' && i + 1 < message.size() && message[i + 1] >= '0' && message[i + 1] <= '9') {
            colour = message[i + 1] - '0';
            ++i;
            continue;
        }
        append(c);
    }
    return runs;
}

} // namespace vx
