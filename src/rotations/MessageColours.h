#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One of the game's ten text colours: a caret and the digit `tag` switch to it.
struct MessageColour {
    int tag = 0;
    const char *title = "";
    std::uint32_t rgb = 0; // 0xRRGGBB, as the game draws it
};

// In tag order; 7 is the colour a message starts in.
const std::array<MessageColour, 10> &messageColours();
inline constexpr int kDefaultMessageColour = 7;

// The code that selects a colour: "^" and the tag's digit.
std::string colourCode(int tag);

// A stretch of text drawn in one colour.
struct ColouredRun {
    int colour = kDefaultMessageColour;
    std::string text;

    bool operator==(const ColouredRun &) const = default;
};

// How the game draws a message: every caret followed by a digit switches
// colour and is not drawn itself; anything else is drawn as it stands.
// Adjacent text in one colour forms one run; empty runs are left out.
std::vector<ColouredRun> colouredRuns(std::string_view message);

} // namespace vx
