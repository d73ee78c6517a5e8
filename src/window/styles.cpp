#include "window/styles.h"

#include "window/contrast.h"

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
    return QStringLiteral("QTextEdit { border: 1px solid palette(mid); padding: 1px; }\n"
                          "QTextEdit:focus { border: 2px solid #f0a30a; padding: 0px; }");
}

QString button_style_sheet(const QString &style)
{
    // A visible focus frame keeps the styled buttons usable from the keyboard.
    const QString focus = QStringLiteral("QPushButton[button_style]:focus { border: 2px solid #f0a30a; }\n");
    if (style == u"Auth.TButton")
        return QStringLiteral(R"(QPushButton[button_style="Auth.TButton"] {
    color: white; background-color: blue;
    border: 1px solid #00008b; border-radius: 3px; padding: 4px 12px;
}
)") + focus;
    if (style == u"Action.TButton")
        return QStringLiteral(R"(QPushButton[button_style="Action.TButton"] {
    color: white; background-color: #444444; font-weight: bold; font-size: 10pt;
    border: 1px solid #222222; border-radius: 3px; padding: 4px 12px;
}
QPushButton[button_style="Action.TButton"]:hover { background-color: #666666; }
)") + focus;
    if (style == u"ClearFields")
        return QStringLiteral(R"(QPushButton[button_style="ClearFields"] {
    color: black; background-color: #b7fcb7;
    border: 1px solid #6fae6f; border-radius: 3px; padding: 4px 12px;
}
QPushButton[button_style="ClearFields"]:hover { background-color: #98e898; }
)") + focus;
    return {};
}

} // namespace vellora
