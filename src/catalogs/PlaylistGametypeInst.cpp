/*
 * Builds the "name (dvar)" label and orders gametypes by it, so dvar decides between equal names.
 */
#include "catalogs/PlaylistGametypeInst.h"

#include "base/TextUtils.h"

namespace vx {

std::string PlaylistGametypeInst::uniqueName() const { return formatText("%1$@ (%2$@)", name, dvar); }

int PlaylistGametypeInst::compare(const PlaylistGametypeInst &other) const
{
    return uniqueName().compare(other.uniqueName());
}

} // namespace vx
