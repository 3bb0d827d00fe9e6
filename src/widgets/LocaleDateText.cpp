#include "widgets/LocaleDateText.h"

#include <QDateTime>
#include <QLocale>

namespace vx {

std::string localeDateText() { return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString(); }

} // namespace vx
