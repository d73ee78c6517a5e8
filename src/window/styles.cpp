/*
 * Turns style names and a palette into the fonts, text formats and style sheets that the window's
 * views and buttons wear. Text styles pick a colour by name, button styles look up a row of
 * BUTTON_ROWS, and is_dark decides which half of that row and which progress colours apply.
 * Nothing is kept between calls, so after a palette change the caller has to ask again and apply
 * the new result. An unknown name is no error: it yields a plain format, invalid colours or an
 * empty sheet.
 */
#include "window/styles.h"

#include "widgets/contrast.h"

#include <QColor>
#include <QFontDatabase>

namespace vellora {

namespace {

QTextCharFormat highlighted(const char *background)
{
    QTextCharFormat format;
    format.setBackground(QColor(QLatin1String(background)));
    format.setForeground(QColor(Qt::black));
    return format;
}

QTextCharFormat coloured(const char *foreground)
{
    QTextCharFormat format;
    format.setForeground(QColor(QLatin1String(foreground)));
    return format;
}

} // namespace

QFont ui_font(int point_size, bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

QFont fixed_font(int point_size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (point_size > 0)
        font.setPointSize(point_size);
    return font;
}

QTextCharFormat smart_style(const QString &name)
{
    if (name == u"success")
        return highlighted("#d6f5d6");
    if (name == u"fail")
        return highlighted("#f5d6d6");
    if (name == u"caution")
        return highlighted("#fff5cc");
    if (name == u"heading") {
        QTextCharFormat format;
        // FontPropertiesAll writes every font property into the format, not just those set
        // explicitly, so a heading takes nothing from the document's default font.
        format.setFont(ui_font(11, true), QTextCharFormat::FontPropertiesAll);
        return format;
    }
    return {};
}

QTextCharFormat analysis_style(const QString &name, const QPalette &palette)
{
    const char *colour = nullptr;
    if (name == u"success")
        colour = "#156d22";
    else if (name == u"fail")
        colour = "#a31212";
    else if (name == u"caution")
        colour = "#8a6d00";
    else if (name == u"info")
        colour = "#2d4f8a";
    if (!colour)
        return {};
    QTextCharFormat format = coloured(colour);
    // Darkness is judged by the window colour, but the contrast is worked out against Base, the
    // background role of text views. A window of #303030 has a lightness of 48/255, about 0.19,
    // and so takes the light variant.
    if (palette.color(QPalette::Window).lightnessF() < 0.5) {
        format.setForeground(
            light_variant(QColor(QLatin1String(colour)), palette.color(QPalette::Base), VERDICT_CONTRAST));
    }
    return format;
}

QString password_style_sheet()
{
    return QStringLiteral("QLineEdit#pw_entry { lineedit-password-character: 42; }");
}

QString text_view_style_sheet()
{
    // Border and padding add up to 2px in both states, 1 + 1 idle and 2 + 0 focused; if one
    // changes, the other has to follow or the text shifts on focus.
    return QStringLiteral("QTextEdit { border: 1px solid palette(mid); padding: 1px; }\n"
                          "QTextEdit:focus { border: 2px solid #f0a30a; padding: 0px; }");
}

namespace {

bool is_dark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

// The six entries stand in the member order of ButtonColours, because button_colours fills that
// struct by position; moving an entry would still compile and silently swap colours.
struct ButtonRow {
    const char16_t *style;
    // text, background, border, hover, disabled text, disabled background
    const char *light[6];
    const char *dark[6];
};

constexpr ButtonRow BUTTON_ROWS[] = {
    {u"Auth.TButton",
     {"#ffffff", "#0000ff", "#00008b", "#3333ff", "#e6e6e6", "#8c8cd9"},
     {"#000000", "#8fb0ff", "#c9d8ff", "#b3caff", "#9aa3bb", "#4a5577"}},
    {u"Action.TButton",
     {"#ffffff", "#444444", "#222222", "#666666", "#d0d0d0", "#9a9a9a"},
     {"#000000", "#c8c8c8", "#e6e6e6", "#e2e2e2", "#9a9a9a", "#555555"}},
    {u"ClearFields",
     {"#000000", "#b7fcb7", "#2e6b2e", "#98e898", "#6a6a6a", "#e2f5e2"},
     {"#000000", "#b7fcb7", "#d8ffd8", "#d6ffd6", "#a0b0a0", "#4f6b4f"}},
};

} // namespace

ButtonColours button_colours(const QString &style, const QPalette &palette)
{
    for (const ButtonRow &row : BUTTON_ROWS) {
        if (style != QStringView(row.style))
            continue;
        const char *const *c = is_dark(palette) ? row.dark : row.light;
        const auto colour = [](const char *name) { return QColor(QLatin1String(name)); };
        return {colour(c[0]), colour(c[1]), colour(c[2]), colour(c[3]), colour(c[4]), colour(c[5])};
    }
    return {};
}

QString button_style_sheet(const QString &style, const QPalette &palette)
{
    const ButtonColours c = button_colours(style, palette);
    // An unknown style comes back with default QColors, which are invalid, so the background alone
    // tells whether a row was found.
    if (!c.background.isValid())
        return {};
    // The selector matches the dynamic property named by BUTTON_STYLE, so the two spellings have
    // to agree. Qt does not evaluate it again when the property changes later, so the property
    // should be set before the sheet.
    const QString selector = QStringLiteral("QPushButton[button_style=\"%1\"]").arg(style);
    const QString weight =
        style == u"Action.TButton" ? QStringLiteral(" font-weight: bold; font-size: 10pt;") : QString();
    // A visible focus frame keeps the styled buttons usable from the keyboard.
    return QStringLiteral("%1 { color: %2; background-color: %3;%4 border: 1px solid %5; border-radius: 3px; "
                          "padding: 4px 12px; }\n"
                          "%1:hover { background-color: %6; }\n"
                          "%1:disabled { color: %7; background-color: %8; border: 1px dashed %7; }\n"
                          "%1:focus { border: 2px solid #f0a30a; }\n")
        .arg(selector, c.text.name(), c.background.name(), weight, c.border.name(), c.hover.name(),
             c.disabled_text.name(), c.disabled_background.name());
}

QColor progress_frame_colour(const QPalette &palette)
{
    return QColor(QLatin1String(is_dark(palette) ? "#b0b0b0" : "#555555"));
}

QString progress_style_sheet(const QPalette &palette)
{
    // Chunk and frame both follow is_dark, so they turn light together.
    const QString chunk = QLatin1String(is_dark(palette) ? "#6fa3ef" : "#2f6fc4");
    return QStringLiteral("QProgressBar { border: 1px solid %1; border-radius: 2px; background-color: palette(base); "
                          "text-align: center; }\n"
                          "QProgressBar::chunk { background-color: %2; }\n")
        .arg(progress_frame_colour(palette).name(), chunk);
}

} // namespace vellora
