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
    case MainTab::Console:
        return "Console";
    }
    return "";
}

} // namespace vx
