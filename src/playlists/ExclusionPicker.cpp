/*
 * Builds the picker's two name lists from the catalogs and turns each pair the administrator adds
 * into a row for the caller's callback.
 */
#include "playlists/ExclusionPicker.h"

#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"

#include <set>

namespace vx {

PairPickerSheet exclusionPickerSheet(const CoDMapList &maps, const CoDGametype &gametypes)
{
    PairPickerSheet sheet{PairPickerMode::PlaylistExclusion, {}, {}};
    const auto usable = maps.filteredList();
    // Filters out repeated display names, while the vector keeps the catalog's order.
    std::set<std::string> seen;
    for (const MapInst &map : maps.maps())
        if (usable.count(map.name) && seen.insert(map.name).second)
            sheet.maps.push_back(map.name);
    // Emptied before reuse, or a gametype titled like a map would be left out.
    seen.clear();
    for (const auto &gametype : gametypes.gametypes())
        if (gametype->dvarName() && seen.insert(gametype->name()).second)
            sheet.gametypes.push_back(gametype->name());
    return sheet;
}

PlaylistController::PickExclusion exclusionPicker(Dialogs &dialogs, const CoDMapList &maps,
                                                  const CoDGametype &gametypes)
{
    // Holds references, so the dialogs and both catalogs must outlive the returned function.
    return [&dialogs, &maps, &gametypes](std::function<void(const ExclusionRow &)> add) {
        dialogs.pickMapAndGametype(
            exclusionPickerSheet(maps, gametypes),
            [add = std::move(add)](const std::string &map, const std::string &gametype) {
                // The picker keeps Add off for two wildcards; a row of them
                // would mean nothing.
                if (pairPickerAddEnabled(PairPickerMode::PlaylistExclusion, map, gametype))
                    add({gametype, map});
            },
            {});
    };
}

} // namespace vx
