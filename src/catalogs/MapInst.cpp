/*
 * Formats a map's three fields for logs, with "(none)" standing in for an unset excludeDvar.
 */
#include "catalogs/MapInst.h"

#include "base/TextUtils.h"

namespace vx {

std::string MapInst::text() const
{
    return formatText("name=%@ dvarName=%@ excludeDvar=%@", name, dvarName, excludeDvar.value_or("(none)"));
}

} // namespace vx
