/*
 * Formats epoch seconds as local time in the default QLocale's short style, the current time
 * included.
 */
#include "widgets/LocaleDateText.h"

#include <QDateTime>
#include <QLocale>

namespace vx {

std::string localeDateText() { return localeTimeText(QDateTime::currentSecsSinceEpoch()); }

std::string localeTimeText(std::int64_t secondsSinceEpoch)
{
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch), QLocale::ShortFormat).toStdString();
}

} // namespace vx
