#pragma once

#include "platform/Dialogs.h"
#include "playlists/PlaylistController.h"

namespace vx {

class CoDGametype;
class CoDMapList;

// The map/gametype picker as the exclusion list uses it: led by the
// wildcards, and offering only names that Apply can write back, so a pick is
// never dropped in silence. A ranked server's excluded map packs are left out.
PairPickerSheet exclusionPickerSheet(const CoDMapList &maps, const CoDGametype &gametypes);

// Opens that picker on `dialogs`; every Add becomes one row with the chosen
// titles. The catalogs are read when the picker opens.
PlaylistController::PickExclusion exclusionPicker(Dialogs &dialogs, const CoDMapList &maps,
                                                  const CoDGametype &gametypes);

} // namespace vx
