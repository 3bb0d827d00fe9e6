/*
 * Turns colour-coded text into rich text: one coloured span per run, in order, inside an outer
 * span that keeps repeated spaces.
 */
#include "rotations/view/ColouredText.h"

#include "rotations/MessageColours.h"

#include <QColor>

namespace vx {

QString colouredTextHtml(std::string_view text)
{
    QString html = QStringLiteral("<span style=\"white-space:pre\">");
    for (const ColouredRun &run : colouredRuns(text)) {
        const auto rgb = messageColours()[static_cast<std::size_t>(run.colour)].rgb;
        // Escaped, so that < or & in a message shows as typed.
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(QColor::fromRgb(rgb).name(), QString::fromStdString(run.text).toHtmlEscaped());
    }
    return html + QStringLiteral("</span>");
}

} // namespace vx
