#include "catalogs/PlaylistInst.h"

#include "connection/TextUtils.h"

namespace vx {

std::string PlaylistInst::uniqueName() const { return formatText("%1$@ (id=%2$@)", name, ID); }

} // namespace vx
