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

// The style sheets of the password entry (its mask) and of the styled
// buttons, which carry their look in the BUTTON_STYLE property:
// "Auth.TButton", "Action.TButton" or "ClearFields". Each widget gets only
// its own rules: every sheet is parsed anew for each widget, and one sheet
// for the whole window would send every widget through the style-sheet engine.
inline constexpr char BUTTON_STYLE[] = "button_style";
QString password_style_sheet();
QString button_style_sheet(const QString &style);

// A text view's frame: thin when idle, and the buttons' focus colour while
// the view has the focus, in the same width so nothing moves.
QString text_view_style_sheet();

} // namespace vellora
