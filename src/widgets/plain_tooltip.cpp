/*
 * Escapes the text, then wraps it in markup that keeps line breaks.
 */
#include "widgets/plain_tooltip.h"

namespace vellora {

QString plain_tooltip(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace vellora
