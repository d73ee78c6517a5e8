/*
 * Lays out the self-test buttons, the progress rows and the analysis view, and keeps the analysis
 * text of each drive. Text comes in through append_for, which stores it under its drive and shows
 * it only if that drive, or no particular drive, is on show. show_drive empties the view and
 * replays what is stored, so switching between drives loses nothing. The place functions must run
 * first, because they create the widgets the other methods use.
 */
#include "window/selftest_panel.h"

#include "tools/nvme.h"
#include "tools/selftest_follow.h"
#include "window/ctrl_tab_focus.h"
#include "widgets/guard.h"
#include "window/pack_column.h"
#include "window/selftest_progress_row.h"
#include "window/selftest_worker.h"
#include "window/styles.h"
#include "window/view_text.h"
#include "window/widget_making.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

SelfTestPanel::SelfTestPanel(QWidget *window, StatusPanel &status, const SelfTestTiming &timing,
                             std::function<bool()> nvme_available, FindDrive find_drive)
    : QObject(window)
    , window(window)
    , status(status)
    , timing(timing)
    , nvme_available(std::move(nvme_available))
    , find_drive(std::move(find_drive))
{
    setObjectName(QStringLiteral("selftest_panel"));
}

QList<QWidget *> SelfTestPanel::place_buttons(PackColumn &column)
{
    auto *tests_row = bare_row();
    short_button = styled_button(QStringLiteral("Run Short Test"), "Action.TButton", QStringLiteral("short_button"));
    long_button = styled_button(QStringLiteral("Run Long Test"), "Action.TButton", QStringLiteral("long_button"));
    log_button = styled_button(QStringLiteral("View Self-Test Log"), "Action.TButton", QStringLiteral("log_button"));
    auto *clear_button = styled_button(QStringLiteral("Clear Fields"), "ClearFields");
    tests_row->addWidget(bold_label(QStringLiteral("Diagnostic Tests"), 10));
    tests_row->addSpacing(15);
    add_spaced(tests_row, short_button, 5, 5);
    add_spaced(tests_row, long_button, 5, 5);
    add_spaced(tests_row, log_button, 10, 10);
    add_spaced(tests_row, clear_button, 10, 10);
    tests_row->addStretch(1);
    column.add_fixed(tests_row);
    // Holds one row per running test. Without margins the empty layout asks for no height while no
    // test runs.
    selftest_progress_area = new QWidget;
    selftest_progress_area->setObjectName(QStringLiteral("selftest_progress_area"));
    auto *progress_rows = new QVBoxLayout(selftest_progress_area);
    progress_rows->setContentsMargins(0, 0, 0, 0);
    column.add_fixed(selftest_progress_area);

    on(short_button, &QPushButton::clicked, this, "start_smart_test",
       [this] { start_smart_test(QStringLiteral("short")); });
    on(long_button, &QPushButton::clicked, this, "start_smart_test",
       [this] { start_smart_test(QStringLiteral("long")); });
    on(log_button, &QPushButton::clicked, this, "view_selftest_log", [this] { view_selftest_log(); });
    // Nothing is cleared here; the click is only passed on as a signal.
    connect(clear_button, &QPushButton::clicked, this, &SelfTestPanel::clear_requested);
    // The same order as in the row from left to right, so the focus moves the way the buttons
    // stand.
    return {short_button, long_button, log_button, clear_button};
}

QList<QWidget *> SelfTestPanel::place_analysis_view(PackColumn &column)
{
    // The analysis view keeps its height while there is room, and gives way
    // first in a small window, down to a few lines.
    auto *analysis_label = bold_label(QStringLiteral("Analysis Summary"), 10);
    column.add_fixed(analysis_label);
    // The style function also gets the view's palette, so the formats can suit a light or a dark
    // theme.
    analysis_box = new ReportView(
        [](const QTextEdit &view, const QString &style) { return analysis_style(style, view.palette()); });
    analysis_box->setObjectName(QStringLiteral("analysis_box"));
    analysis_box->setFont(fixed_font());
    analysis_box->setStyleSheet(text_view_style_sheet());
    analysis_box->setTabChangesFocus(true);
    analysis_box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A verdict block longer than the view must not end mid-line out of reach.
    analysis_box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    analysis_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    analysis_box->setAcceptRichText(false);
    analysis_box->setMinimumHeight(text_view_height(analysis_box, 2));
    analysis_box->setAccessibleName(spoken(analysis_label));
    new CtrlTabFocus(analysis_box);
    analysis_label->setBuddy(analysis_box);
    column.add_gap(5);
    column.add_yielding(analysis_box, text_view_height(analysis_box, 8));
    column.add_gap(5);
    return {analysis_box};
}

const QTextDocument *SelfTestPanel::analysis_document() const
{
    return analysis_box->document();
}

void SelfTestPanel::clear_analysis()
{
    // The view, the stored pieces and the shown drive go together. If the pieces stayed, the next
    // show_drive would bring the cleared text back. A test still running is not stopped, and its
    // result is stored and shown afresh.
    analysis_box->clear();
    drive_analysis.clear();
    shown_drive.reset();
}

void SelfTestPanel::show_drive(const QString &base)
{
    // An empty shown_drive equals no base, so the first call goes on. For the drive already on
    // show the view is left alone, with its scroll position and selection.
    if (shown_drive == base)
        return;
    shown_drive = base;
    analysis_box->clear();
    // value() gives an empty list for a drive with no stored text, so the view just stays empty,
    // and no entry is added for it.
    for (const AnalysisPiece &piece : drive_analysis.value(base)) {
        if (piece.in_pieces)
            analysis_box->append_in_pieces(piece.text, piece.style);
        else
            analysis_box->append_styled(piece.text, piece.style);
    }
}

void SelfTestPanel::append_for(const QString &base, const QString &text, const QString &style, bool in_pieces)
{
    // Stored before the check below, so text for a drive that is not on show is kept. With
    // /dev/sda on show, a result for /dev/sdb goes only into the store, and show_drive("/dev/sdb")
    // brings it up later.
    drive_analysis[base] << AnalysisPiece{text, style, in_pieces};
    // With no drive chosen, the text of every drive is shown as it arrives, until show_drive
    // narrows the view to one.
    if (shown_drive && *shown_drive != base)
        return;
    if (in_pieces)
        analysis_box->append_in_pieces(text, style);
    else
        analysis_box->append_styled(text, style);
}

bool SelfTestPanel::nvme_usable() const
{
    // A function given to the constructor decides; only when it is empty is nvme_installed()
    // asked.
    return nvme_available ? nvme_available() : nvme_installed();
}

void SelfTestPanel::update_analysis(const QString &base, const QString &kind, const SelfTestResult &result)
{
    // The heading comes first, then the verdict in the style its tag names, the latest log line if
    // there is one, and the whole log.
    append_selftest_heading(base, kind);
    append_for(base, result.verdict.msg + QLatin1Char('\n'), result.verdict.tag);
    if (result.verdict.latest_line)
        append_for(base, *result.verdict.latest_line + QLatin1Char('\n'));
    // The log can be long, so it is marked to be added in pieces, also when show_drive replays it.
    // The leading line break sets it off from the verdict with a blank line.
    append_for(base, QLatin1Char('\n') + result.log + QLatin1Char('\n'), QString(), true);
}

void SelfTestPanel::append_selftest_heading(const QString &base, const QString &kind)
{
    append_for(base, QStringLiteral("\n--- SELF-TEST LOG ---\n"));
    append_for(base, selftest_drive_line(base, kind) + QLatin1Char('\n'));
}

void SelfTestPanel::show_selftest_not_started(const QString &base, const QString &kind, const QString &reason)
{
    append_selftest_heading(base, kind);
    append_for(base, QStringLiteral("\u26A0\uFE0F The self-test did not start: ") + reason + QLatin1Char('\n'),
               QStringLiteral("caution"));
}

SelfTestProgressRow *SelfTestPanel::add_selftest_row(const QString &base, const QString &kind,
                                                     const std::optional<QDateTime> &finish, SelfTestTool tool,
                                                     const std::shared_ptr<SelfTestStop> &stop)
{
    auto *row = new SelfTestProgressRow(base, kind, finish);
    // Turns null when the row is deleted, which the test's last step does, so code that holds on
    // to it after the click can tell that the row is gone.
    const QPointer<SelfTestProgressRow> guarded(row);
    // Passes on the same stop object the worker holds, which is how a click on the row reaches the
    // running test.
    connect(row, &SelfTestProgressRow::stop_pressed, this,
            [this, base, tool, stop, guarded] { stop_smart_test(base, tool, stop, guarded); });
    // The layout makes the progress area the row's parent, so a row still there when the window
    // closes is deleted with it. Deleting a row earlier also takes it out of the layout.
    selftest_progress_area->layout()->addWidget(row);
    return row;
}

} // namespace vellora
