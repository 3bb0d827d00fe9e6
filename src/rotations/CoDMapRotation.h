#pragma once

#include "rotations/RotationStore.h"
#include "rotations/RotationTraits.h"

namespace vx {

// The map rotations: the store over the map file, whose editing list the
// Maps tab writes to the server as its rotation.
class CoDMapRotation final : public RotationStore<MapRotationTraits> {
public:
    using RotationStore::RotationStore;

    void addToRotationMap(const std::string &map, const std::string &gametype);
};

} // namespace vx
