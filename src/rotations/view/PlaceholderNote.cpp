/*
 * Builds the sentence the editor shows for a message's unknown placeholders, taking the names from
 * unknownPlaceholders and joining them with commas.
 */
#include "rotations/view/PlaceholderNote.h"

#include "rotations/MessagePlaceholders.h"

#include <QCoreApplication>
#include <QStringList>

namespace vx {

QString unknownPlaceholderNote(const QString &message)
{
    const std::vector<std::string> unknown = unknownPlaceholders(message.toStdString());
    if (unknown.empty())
        return {};
    QStringList names;
    for (const std::string &name : unknown)
        names << QString::fromStdString(name);
    // The count goes to translate only to choose the plural form; the names fill %1.
    return QCoreApplication::translate("MessagePlaceholders", "Unknown placeholder %1: sent as written.", nullptr,
                                       int(unknown.size()))
        .arg(names.join(QStringLiteral(", ")));
}

} // namespace vx
