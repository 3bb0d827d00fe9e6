// The message facts as read from a server's dvars and its player list.
#include "maps/MessageFactsReading.h"

#include "MapsFakes.h"

#include <gtest/gtest.h>

#include <map>

namespace vx::test {
namespace {

using Dvars = std::map<std::string, std::string>;

// Runs the reading on a plain map of dvars. Leaving players out means that the player list was not
// read, which is different from passing an empty list.
MessageFacts factsOf(const Dvars &dvars, const std::optional<std::vector<PlayerInst>> &players = std::nullopt)
{
    const FakeMapNames names;
    // A dvar missing from the map gives nullopt, while one set to "" gives an empty string, so
    // tests can present both cases.
    const DvarLookup lookup = [&dvars](const std::string &name) -> std::optional<std::string> {
        const auto it = dvars.find(name);
        return it == dvars.end() ? std::nullopt : std::optional(it->second);
    };
    // A fixed time keeps {time} predictable: hour 3 and minute 4 come out padded as "03:04".
    return messageFacts(lookup, names, players, LocalDateTime{2026, 1, 2, 3, 4});
}

TEST(MessageFactsReading, DisplayNamesFromTheCacheAndPeopleWithoutBots)
{
    const auto player = [](const char *name, const char *guid) {
        PlayerInst p;
        p.name = name;
        p.guid = guid;
        return p;
    };
    // The entry with guid "0" counts as a bot, so {players} is 2 and not 3.
    const std::vector<PlayerInst> players{player("Ann", "1234"), player("bot1", "0"), player("Bob", "5678")};
    // Both rotation dvars are set, and the remaining one wins: its first map mp_b gives "Berlin
    // Wall", not the mp_c that leads sv_mapRotation. The host name keeps its colour code.
    const MessageFacts facts = factsOf({{"mapname", "mp_a"},
                                        {"g_gametype", "tdm"},
                                        {"sv_maxclients", "18"},
                                        {"sv_hostname", "^1Red"},
                                        {"sv_mapRotation", "gametype dm map mp_c"},
                                        {"sv_mapRotationCurrent", "gametype sd map mp_b map mp_c"}},
                                       players);
    EXPECT_EQ(replacePlaceholders("{map}|{gametype}|{nextmap}|{players}/{maxplayers}|{hostname}|{time}", facts),
              "Array|Team Deathmatch|Berlin Wall|2/18|^1Red|03:04");
}

TEST(MessageFactsReading, TheNextMapStartsTheRotationAgainWhenNothingRemains)
{
    // With nothing left in sv_mapRotationCurrent, the first map of the full rotation is next, here
    // mp_c.
    EXPECT_EQ(factsOf({{"sv_mapRotation", "map mp_c map mp_a"}, {"sv_mapRotationCurrent", ""}}).nextMap, "Cracked");
    // A map the catalogs do not know goes by the server's name for it.
    EXPECT_EQ(factsOf({{"sv_mapRotationCurrent", "gametype tdm map mp_custom"}}).nextMap, "mp_custom");
}

TEST(MessageFactsReading, WhatWasNotReadStaysUnknown)
{
    // An empty mapname or rotation counts as unknown just like a missing dvar, and a placeholder
    // without a value stays in the text as written.
    const MessageFacts facts = factsOf({{"mapname", ""}, {"sv_mapRotation", ""}});
    EXPECT_EQ(replacePlaceholders("{map} {nextmap} {gametype} {players} {maxplayers} {hostname}", facts),
              "{map} {nextmap} {gametype} {players} {maxplayers} {hostname}");
    // An empty list was read and holds nobody, so the count is a known "0".
    EXPECT_EQ(factsOf({}, std::vector<PlayerInst>{}).players, "0");
}

} // namespace
} // namespace vx::test
