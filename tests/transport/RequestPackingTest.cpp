#include "transport/RequestPacking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

using Counts = std::vector<std::size_t>;
using Strings = std::vector<std::string>;

// The password takes its bytes and the blank after it; each further command
// one separator. A request exactly at the limit fits, one byte more does not.
TEST(RequestPacking, FillsEachRequestUpToTheLimitInOrder)
{
    const std::string ten(10, 'a');
    const struct {
        const char *what;
        Strings commands;
        std::size_t passwordBytes;
        std::size_t limit;
        Counts counts;
    } cases[] = {
        {"nothing", {}, 4, 100, {}},
        {"one", {ten}, 4, 100, {1}},
        // 4 + 1 + 10 + 1 + 10 = 26
        {"exactly at the limit", {ten, ten, ten}, 4, 26, {2, 1}},
        {"one byte short", {ten, ten, ten}, 4, 25, {1, 1, 1}},
        {"all in one", {ten, ten, ten}, 4, 1023, {3}},
        // "é" is two bytes of UTF-8 and one on the wire: 4 + 1 + 10 + 1 + 10 = 26.
        {"counted as Windows-1252", {ten, std::string(9, 'a') + "\xC3\xA9", ten}, 4, 26, {2, 1}},
        {"too long alone goes alone", {ten, std::string(30, 'b'), ten}, 4, 26, {1, 1, 1}},
        {"a map command goes alone", {ten, "map_rotate", ten, ten}, 4, 1023, {1, 1, 2}},
        {"an open quote goes alone", {ten, "say \"hi", ten}, 4, 1023, {1, 1, 1}},
        {"its own separator goes alone", {ten, "say a; say b", ten}, 4, 1023, {1, 1, 1}},
        {"a comment goes alone", {ten, "say a // b", ten}, 4, 1023, {1, 1, 1}},
        {"quoted separators are one command", {ten, "say \"a; b // c\"", ten}, 4, 1023, {3}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(packIntoRequests(c.commands, c.passwordBytes, c.limit), c.counts) << c.what;
}

TEST(RequestPacking, CallerKeepsCommandsApart)
{
    const Strings commands{"a", "b", "c", "d"};
    EXPECT_EQ(packIntoRequests(commands, 3, 100, [](std::size_t i) { return i != 2; }), (Counts{2, 1, 1}));
}

// The fake server splits requests as the engine does, so a join must come
// back as the same commands.
TEST(RequestPacking, JoinAndSplitAsTheEngineDoes)
{
    const Strings commands{"setadmindvar sv_hostname \"a;b\"", "g_gametype", "say \"x\""};
    EXPECT_EQ(joinCommands(commands), "setadmindvar sv_hostname \"a;b\";g_gametype;say \"x\"");
    EXPECT_EQ(joinCommands(commands, 1, 1), "g_gametype");
    EXPECT_EQ(splitRequest(joinCommands(commands)), commands);
    EXPECT_EQ(splitRequest("a;;b\nc"), (Strings{"a", "b", "c"}));
}

} // namespace
} // namespace vx
