/*
 * Labels a playlist by name and number, such as "Core (id=5)".
 */
#include "catalogs/PlaylistInst.h"

#include "base/TextUtils.h"

namespace vx {

std::string PlaylistInst::uniqueName() const { return formatText("%1$@ (id=%2$@)", name, ID); }

} // namespace vx
