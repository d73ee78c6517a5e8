#pragma once

#include <QString>

namespace vellora {

// A tooltip is read as rich text when it looks like markup; escaped and kept
// on its lines, text from a drive or a tool shows as it is.
QString plain_tooltip(const QString &text);

} // namespace vellora
