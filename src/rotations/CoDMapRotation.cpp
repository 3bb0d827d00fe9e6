/*
 * Wraps a map and a gametype into one entry for the store.
 */
#include "rotations/CoDMapRotation.h"

namespace vx {

void CoDMapRotation::addToRotationMap(const std::string &map, const std::string &gametype)
{
    addEntry(MapRotationInst{map, gametype});
}

} // namespace vx
