/*
 * Splits command text the way the engine does, in two stages: first into commands, then each
 * command into arguments. Counting map commands uses both stages, so a map name inside quotes or
 * in a later argument is not counted.
 */
#include "SimTokenizer.h"

#include <strings.h>

namespace vx {

std::vector<std::string> simSplitCommands(const std::string &text)
{
    std::vector<std::string> commands;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        // The quotes stay in the command, since the tokenizer still needs them.
        if (c == '"')
            quoted = !quoted;
        if ((c == ';' && !quoted) || c == '\n') {
            commands.push_back(current);
            current.clear();
            // A line feed ends the command even inside quotes, so an open quote must not reach
            // into the next one.
            quoted = false;
            continue;
        }
        current += c;
    }
    // The last piece is added even when empty: "a;" gives "a" and an empty command.
    commands.push_back(current);
    return commands;
}

std::vector<std::string> simTokenize(const std::string &command)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = command.size();
    // Without the cast, bytes from 128 up could be negative and count as blanks.
    const auto blank = [&](std::size_t at) { return static_cast<unsigned char>(command[at]) <= ' '; };
    while (true) {
        while (i < n && blank(i))
            ++i;
        if (i >= n)
            break;
        if (command[i] == '/' && i + 1 < n && command[i + 1] == '/')
            break;
        std::string word;
        if (command[i] == '"') {
            ++i;
            while (i < n && command[i] != '"')
                word += command[i++];
            if (i < n)
                ++i; // closing quote
            args.push_back(word);
            continue;
        }
        while (i < n && !blank(i) && command[i] != '"') {
            // Ends the word only; the outer loop then meets the same "//" and stops.
            if (command[i] == '/' && i + 1 < n && command[i + 1] == '/')
                break;
            word += command[i++];
        }
        args.push_back(word);
    }
    return args;
}

int simCountMapCommands(const std::string &text)
{
    int count = 0;
    for (const auto &command : simSplitCommands(text)) {
        const auto args = simTokenize(command);
        if (args.empty())
            continue;
        for (const char *name : {"map", "map_rotate", "map_restart", "fast_restart", "devmap"})
            if (strcasecmp(args[0].c_str(), name) == 0)
                ++count;
    }
    return count;
}

std::string simJoinArgs(const std::vector<std::string> &args, std::size_t first)
{
    std::string joined;
    for (std::size_t i = first; i < args.size(); ++i) {
        if (i > first)
            joined += ' ';
        joined += args[i];
    }
    return joined;
}

} // namespace vx
