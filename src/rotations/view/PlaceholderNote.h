#pragma once

#include <QString>

namespace vx {

// What the editor says of a message's unknown "{name}"s, which go out as
// written: "Unknown placeholder {mpa}: sent as written." (every one named);
// empty when the message has none.
QString unknownPlaceholderNote(const QString &message);

} // namespace vx
