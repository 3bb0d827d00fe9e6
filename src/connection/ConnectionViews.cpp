/*
 * Gives each main tab its label and picks the tabs for a server from two facts, whether it is
 * ranked and whether playlists are active.
 */
#include "connection/ConnectionViews.h"

namespace vx {

const char *mainTabLabel(MainTab tab)
{
    switch (tab) {
    case MainTab::Players:
        return "Players";
    case MainTab::Maps:
        return "Maps";
    case MainTab::Playlists:
        return "Playlists";
    case MainTab::RankedSettings:
        return "Ranked Settings";
    case MainTab::UnrankedSettings:
        return "Unranked Settings";
    case MainTab::Messages:
        return "Messages";
    case MainTab::ConfigBuilder:
        return "Config Builder";
    case MainTab::Records:
        return "Records";
    case MainTab::Console:
        return "Console";
    }
    // Reached only by a value outside the enumerators, since the switch returns for every one of
    // them.
    return "";
}

std::vector<MainTab> tabSetFor(bool ranked, bool playlistsActive)
{
    // A ranked server gets Playlists whatever playlistsActive says. Console stays last in both
    // sets, because ConsoleController selects the last tab to show it.
    if (ranked)
        return {MainTab::Players, MainTab::Playlists, MainTab::RankedSettings, MainTab::Messages, MainTab::Records,
                MainTab::Console};
    std::vector<MainTab> tabs{MainTab::Players};
    tabs.push_back(playlistsActive ? MainTab::Playlists : MainTab::Maps);
    for (MainTab tab : {MainTab::UnrankedSettings, MainTab::Messages, MainTab::ConfigBuilder, MainTab::Records,
                        MainTab::Console})
        tabs.push_back(tab);
    return tabs;
}

} // namespace vx
