#include "catalogs/MapInst.h"

#include "connection/TextUtils.h"

namespace vx {

std::string MapInst::text() const
{
    return formatText("name=%@ dvarName=%@ excludeDvar=%@", name, dvarName, excludeDvar.value_or("(none)"));
}

} // namespace vx
