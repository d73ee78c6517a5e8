/*
 * Builds the SMART view and the output view and fills both from a finished report. The place
 * functions create the widgets, so they must run before the members that read or fill a view: the
 * pointers are null until then. A report enters through show_report, while the output view can
 * also be extended or replaced alone. show_report keeps the number of history lines in the
 * summary, and show_history_forgotten later uses that number to find and replace those lines.
 */
#include "window/report_views.h"

#include "window/ctrl_tab_focus.h"
#include "window/drive_report.h"
#include "widgets/guard.h"
#include "window/pack_column.h"
#include "window/smart_view_input.h"
#include "window/styles.h"
#include "window/view_text.h"
#include "window/widget_making.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace vellora {

ReportViews::ReportViews(QWidget *window)
    : QObject(window)
{
    setObjectName(QStringLiteral("report_views"));
}

QList<QWidget *> ReportViews::place_smart_view(PackColumn &column)
{
    // The SMART view: read-only for the keyboard, with its own menu.
    auto *smart_label = bold_label(QStringLiteral("SMART Overview:"), 11);
    column.add_fixed(smart_label);
    smart_box = new ReportView([](const QTextEdit &, const QString &style) { return smart_style(style); });
    smart_box->setObjectName(QStringLiteral("smart_box"));
    smart_box->setFont(fixed_font());
    smart_box->setStyleSheet(text_view_style_sheet());
    smart_box->setReadOnly(true); // no editing by drag and drop either
    smart_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    smart_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The horizontal bar is off, so a line wider than the view has to wrap, inside a word if need
    // be; otherwise its end could not be reached.
    smart_box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Keeps QTextEdit's built-in menu away and leaves right clicks to the view itself;
    // show_smart_menu opens smart_menu instead.
    smart_box->setContextMenuPolicy(Qt::PreventContextMenu);
    smart_box->setAccessibleName(spoken(smart_label));
    smart_label->setBuddy(smart_box);
    // The view is the menu's parent, so the menu and its actions go when the view goes.
    smart_menu = new QMenu(smart_box);
    smart_menu->setObjectName(QStringLiteral("smart_menu"));
    QAction *copy_action = smart_menu->addAction(QStringLiteral("Copy"));
    QAction *select_all_action = smart_menu->addAction(QStringLiteral("Select All"));
    smart_menu->addSeparator();
    history_action = smart_menu->addAction(QStringLiteral("Drive History\u2026"));
    history_action->setObjectName(QStringLiteral("history_action"));
    // Stays off until set_history_available(true) is called.
    history_action->setEnabled(false);
    new SmartViewInput(smart_box, [this](const QPoint &pos) {
        run_guarded("show_smart_menu", [this, pos] { show_smart_menu(pos); });
    });
    column.add_gap(5);
    // At least 8 lines, also in a small window.
    smart_box->setMinimumHeight(text_view_height(smart_box, 8));
    column.add_growing(smart_box, text_view_height(smart_box, 10));
    column.add_gap(5);

    on(copy_action, &QAction::triggered, this, "copy_smart_selection", [this] { copy_smart_selection(); });
    on(select_all_action, &QAction::triggered, this, "select_all_smart", [this] { select_all_smart(); });
    connect(history_action, &QAction::triggered, this, &ReportViews::history_requested);
    return {smart_box};
}

QList<QWidget *> ReportViews::place_output_view(PackColumn &column)
{
    auto *output_label = bold_label(QStringLiteral("Drive Info / Diagnostic Output:"), 11);
    column.add_fixed(output_label);
    output_box = new ReportView;
    output_box->setObjectName(QStringLiteral("output_box"));
    output_box->setFont(fixed_font());
    output_box->setStyleSheet(text_view_style_sheet());
    // Tab leaves the view like everywhere else; Ctrl+Tab does too.
    output_box->setTabChangesFocus(true);
    // Long lines run on to the right instead of wrapping, which keeps aligned columns aligned.
    output_box->setLineWrapMode(QTextEdit::NoWrap);
    output_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Pasted text comes in as plain text, without fonts or colours of its own.
    output_box->setAcceptRichText(false);
    output_box->setAccessibleName(spoken(output_label));
    new CtrlTabFocus(output_box);
    output_label->setBuddy(output_box);
    column.add_gap(5);
    // Down to 2 lines in a small window, which then still holds the drive strip.
    output_box->setMinimumHeight(text_view_height(output_box, 2));
    column.add_growing(output_box, text_view_height(output_box, 8));
    column.add_gap(5);
    return {output_box};
}

const QTextDocument *ReportViews::smart_document() const
{
    return smart_box->document();
}

const QTextDocument *ReportViews::output_document() const
{
    return output_box->document();
}

// A newer report clears the views again, which ends this one's appending.
void ReportViews::show_report(const QList<StyledLine> &block, const DriveReport &report)
{
    smart_box->clear();
    for (const StyledLine &line : block)
        smart_box->append_styled(line.text + QLatin1Char('\n'), line.style);
    if (!report.smart_output.isEmpty())
        smart_box->append_in_pieces(report.smart_output);
    // Clears the output view first, so nothing of the former report stays there even when info is
    // empty.
    replace_output(report.info);
    // Must match the summary just written: show_history_forgotten counts this many lines back from
    // the rule.
    shown_history_lines = report.history.lines.size();
}

void ReportViews::append_output(const QString &text)
{
    output_box->append_in_pieces(text);
}

void ReportViews::replace_output(const QString &text)
{
    output_box->clear();
    output_box->append_in_pieces(text);
}

QAction *ReportViews::history_entry() const
{
    return history_action;
}

void ReportViews::clear()
{
    smart_box->clear();
    output_box->clear();
    shown_history_lines = 0;
}

void ReportViews::show_history_forgotten()
{
    // Set to 0 at once, so a second call finds nothing to replace and cannot eat into the summary
    // lines above.
    const qsizetype count = std::exchange(shown_history_lines, 0);
    // They stand right before the summary's rule, its first line of hyphens.
    const QTextBlock rule = smart_box->document()->find(QString(40, QLatin1Char('-'))).block();
    // Without a rule, find gives a null cursor whose block is invalid, and the text stays as it
    // is.
    if (count == 0 || !rule.isValid())
        return;
    // Walks back one block for each history line. With the rule in block 9 and a count of 3, first
    // ends at block 6, and blocks 6 to 8 are replaced. The walk stops at the document's first
    // block.
    QTextBlock first = rule;
    for (qsizetype i = 0; i < count && first.previous().isValid(); ++i)
        first = first.previous();
    QTextCursor lines(first);
    // One position before the rule's block is the end of the last history line. The line break
    // between them stays outside the selection, so the rule keeps a line of its own.
    lines.setPosition(rule.position() - 1, QTextCursor::KeepAnchor);
    // Replaces the selection; the empty format keeps the new line from taking on the style of the
    // old ones. Read-only mode stops the user's edits, not those made through a cursor.
    lines.insertText(QStringLiteral("History forgotten."), QTextCharFormat());
}

void ReportViews::set_history_available(bool available)
{
    history_action->setEnabled(available);
}

void ReportViews::show_smart_menu(const QPoint &global_pos)
{
    // QMenu takes and releases its own input grab; nothing is left held.
    smart_menu->popup(global_pos);
}

void ReportViews::copy_smart_selection()
{
    const QTextCursor cursor = smart_box->textCursor();
    if (!cursor.hasSelection())
        return;
    // Goes through view_text, as the saved report does; QTextCursor::selectedText() would put
    // U+2029 where the lines end.
    QGuiApplication::clipboard()->setText(
        view_text(*smart_box->document(), cursor.selectionStart(), cursor.selectionEnd()));
}

void ReportViews::select_all_smart()
{
    smart_box->selectAll();
}

} // namespace vellora
