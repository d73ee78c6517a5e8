#pragma once

#include <QFont>
#include <QPalette>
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
// The analysis view's colours are dark text for a light background; on a
// dark palette (window lightness below 50 %) they become light variants of
// the same hues with at least VERDICT_CONTRAST against the view's base.
// The SMART view's pale highlights carry black text on any palette.
inline constexpr double VERDICT_CONTRAST = 4.5;
QTextCharFormat smart_style(const QString &name);
QTextCharFormat analysis_style(const QString &name, const QPalette &palette = QPalette());

// The style sheets of the password entry (its mask) and of the styled
// buttons, which carry their look in the BUTTON_STYLE property:
// "Auth.TButton", "Action.TButton" or "ClearFields". Each widget gets only
// its own rules: every sheet is parsed anew for each widget, and one sheet
// for the whole window would send every widget through the style-sheet engine.
inline constexpr char BUTTON_STYLE[] = "button_style";
QString password_style_sheet();

// A styled button's colours in each state. On a dark window the same hues
// turn light, so that every button stands out from the window by at least
// 3:1 (its fill or its border) and its text from its fill by 4.5:1.
struct ButtonColours {
    QColor text, background, border, hover;
    QColor disabled_text, disabled_background;
};
ButtonColours button_colours(const QString &style, const QPalette &palette);
QString button_style_sheet(const QString &style, const QPalette &palette);

// The self-test progress bar: a trough whose frame stands out from the
// window by at least 3:1 on light and dark palettes.
QColor progress_frame_colour(const QPalette &palette);
QString progress_style_sheet(const QPalette &palette);

// A text view's frame: thin when idle, and the buttons' focus colour while
// the view has the focus, in the same width so nothing moves.
QString text_view_style_sheet();

} // namespace vellora
