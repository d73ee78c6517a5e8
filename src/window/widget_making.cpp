/*
 * Turns counts of characters or lines into pixel sizes from a widget's own font and style, and
 * builds labels, buttons and rows that are already set up. The size functions only read the
 * widget, so its font must be set before they are called. The new objects have no parent; adding
 * them to a layout or widget is what gives them an owner.
 */
#include "window/widget_making.h"

#include "window/styles.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

namespace vellora {

int entry_width(const QLineEdit *entry, int chars)
{
    const int text = entry->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars;
    QStyleOptionFrame option;
    option.initFrom(entry);
    // initFrom leaves the line width at 0, and the style would then add no frame to the contents.
    option.lineWidth = entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, entry);
    const QMargins margins = entry->textMargins();
    // QLineEdit keeps two pixels of its own on each side of the text.
    const QSize contents(text + margins.left() + margins.right() + 4, entry->sizeHint().height());
    return entry->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, entry).width();
}

int text_view_height(const QTextEdit *view, int lines)
{
    const qreal margin = view->document()->documentMargin();
    // With 3 lines of 16 pixels, a margin of 4 and a frame of 1 this gives 48 + 8 + 2 = 58.
    return lines * view->fontMetrics().lineSpacing() + qCeil(2 * margin) + 2 * view->frameWidth();
}

int list_height(const QListWidget *list, int lines)
{
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    // The style measures the text only when this flag is set.
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    const int row = list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list).height();
    return lines * std::max(row, list->fontMetrics().height()) + 2 * list->frameWidth();
}

QLabel *bold_label(const QString &text, int point_size)
{
    auto *label = new QLabel(text);
    label->setFont(ui_font(point_size, true));
    return label;
}

QPushButton *styled_button(const QString &text, const char *style, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setProperty(BUTTON_STYLE, QString::fromLatin1(style));
    button->setStyleSheet(button_style_sheet(QString::fromLatin1(style), QGuiApplication::palette()));
    return button;
}

void add_spaced(QHBoxLayout *row, QWidget *widget, int before, int after)
{
    row->addSpacing(before);
    row->addWidget(widget);
    row->addSpacing(after);
}

QHBoxLayout *bare_row()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

QString spoken(const QLabel *label)
{
    QString text = label->text();
    // One colon at most goes: "Drives:" becomes "Drives", and an empty text stays empty.
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

} // namespace vellora
