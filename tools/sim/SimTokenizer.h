#pragma once

#include <string>
#include <vector>

namespace vx {

// The engine's command buffer: one text runs several commands, split at ';'
// outside double quotes and at line feeds.
std::vector<std::string> simSplitCommands(const std::string &text);

// The engine's argument tokenizer: words separated by white space, a quoted
// text is one word without its quotes ("" is an empty word), and "//" outside
// quotes ends the line.
std::vector<std::string> simTokenize(const std::string &command);

// How many of the text's commands load a map: "map", "map_rotate",
// "map_restart", "fast_restart" or "devmap", case ignored.
int simCountMapCommands(const std::string &text);

// Arguments from `first` on, joined with single spaces.
std::string simJoinArgs(const std::vector<std::string> &args, std::size_t first);

} // namespace vx
