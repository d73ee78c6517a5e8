#pragma once

#include <QFont>
#include <QString>
#include <QTextCharFormat>

namespace vellora {

// The toolkit's standard proportional font at the given size and weight.
QFont ui_font(int point_size, bool bold = false);

// The toolkit's standard monospaced font, at its own size when point_size is 0.
QFont fixed_font(int point_size = 0);

// The named text styles of the SMART view ("success", "fail", "caution",
// "heading") and of the analysis view ("success", "fail", "caution", "info").
// An empty or unknown name gives the plain format, which carries nothing
// over from text inserted before.
QTextCharFormat smart_style(const QString &name);
QTextCharFormat analysis_style(const QString &name);

// The window's style sheet: the password mask, and the button looks, which a
// button picks with its BUTTON_STYLE property: "Auth.TButton",
// "Action.TButton" or "ClearFields".
inline constexpr char BUTTON_STYLE[] = "button_style";
QString window_style_sheet();

} // namespace vellora
