#include "window/vellora_app.h"

#include "history/history_file.h"
#include "history/history_report.h"
#include "readers/report_block.h"
#include "tools/command_runner.h"
#include "tools/device_tools.h"
#include "tools/smartctl.h"
#include "window/guard.h"

#include <QDateTime>
#include <QListWidget>
#include <QMessageBox>
#include <QTextCursor>
#include <QTextEdit>

#include <exception>
#include <memory>
#include <thread>

namespace vellora {

// What one worker gathered for the window.
struct DriveReport {
    std::optional<QString> base; // absent when gathering failed
    QString info;                // the output view's text
    QString smart_output;        // the raw report, empty when gathering failed
    DeviceTypeOutcome outcome;   // how smart_output reached the drive
    ReportHistory history;       // what the drive's history says of this report
};

namespace {

DriveReport get_drive_info_and_smart(const QString &path, const PathExists &device_exists)
{
    try {
        const std::optional<QString> base = find_base_device(path, device_exists);
        if (!base)
            return {std::nullopt, NO_DEVICE_MESSAGE, {}, {}, {}};
        const QString lsblk_info = drive_identity_table(*base);
        const SmartAnswer smart = run_smartctl_report(*base);
        return {base, drive_details_text(*base, lsblk_info, smart.text), smart.text, smart.outcome, {}};
    } catch (const std::exception &e) {
        return {std::nullopt, DRIVE_INFO_ERROR_PREFIX + QString::fromUtf8(e.what()), {}, {}, {}};
    }
}

// A long text goes into a view a piece per event-loop turn: one insert of a
// report of a few megabytes holds the window still for over a second.
constexpr qsizetype APPEND_PIECE = 64 * 1024;

// Where the piece starting at from ends: after a line feed when one is in
// reach, and never between the halves of a surrogate pair or of a CR LF.
qsizetype piece_end(const QString &text, qsizetype from)
{
    const qsizetype limit = from + APPEND_PIECE;
    if (limit >= text.size())
        return text.size();
    const qsizetype feed = text.lastIndexOf(QLatin1Char('\n'), limit - 1);
    if (feed >= from)
        return feed + 1;
    const QChar last = text.at(limit - 1);
    return last.isHighSurrogate() || last == QLatin1Char('\r') ? limit - 1 : limit;
}

// The rest of a text still going into a view.
struct PendingText {
    QTextCursor cursor;   // at the end of what went in so far; text others append lands after it
    int end_position = 0; // where cursor must still be for the view to hold this text
    QTextCharFormat format;
    QString text;
    qsizetype done = 0;
};

void append_next_piece(VelloraApp &app, const std::shared_ptr<PendingText> &pending)
{
    // Moved only when the view was cleared since: by the user or by a newer
    // report, whose text must not get this one's tail.
    if (pending->cursor.position() != pending->end_position)
        return;
    const qsizetype end = piece_end(pending->text, pending->done);
    // A cursor of its own: one that keeps its place would insert the lines in
    // reverse.
    QTextCursor writer(pending->cursor.document());
    writer.setPosition(pending->end_position);
    writer.insertText(pending->text.mid(pending->done, end - pending->done), pending->format);
    pending->end_position = writer.position();
    pending->cursor.setPosition(pending->end_position);
    pending->done = end;
    if (end < pending->text.size())
        app.post_to_ui([&app, pending] { append_next_piece(app, pending); });
}

// Appends text at the end of view in style: the first piece now, the rest in
// later event-loop turns.
void append_in_pieces(VelloraApp &app, QTextEdit *view, const QString &text, const QString &style = QString())
{
    const qsizetype first_end = piece_end(text, 0);
    app.append_styled(view, text.left(first_end), style);
    if (first_end == text.size())
        return;
    auto pending = std::make_shared<PendingText>();
    pending->cursor = QTextCursor(view->document());
    pending->cursor.movePosition(QTextCursor::End);
    pending->cursor.setKeepPositionOnInsert(true);
    pending->end_position = pending->cursor.position();
    pending->format = pending->cursor.charFormat();
    pending->text = text;
    pending->done = first_end;
    app.post_to_ui([&app, pending] { append_next_piece(app, pending); });
}

} // namespace

void VelloraApp::on_volume_select()
{
    ++selection_serial;
    run_guarded("volume selection", [this] {
        for (int row = 0; row < volumes_box->count(); ++row) {
            const QListWidgetItem *item = volumes_box->item(row);
            if (!item->isSelected())
                continue;
            const QString mount_point = path_map.value(item->text());
            if (!mount_point.isEmpty())
                fetch_drive_info_async(mount_point);
            return;
        }
    });
}

void VelloraApp::on_volume_press()
{
    // A press on the row that is already selected asks for its report again.
    if (!selection_just_changed)
        on_volume_select();
}

void VelloraApp::fetch_drive_info_async(const QString &path)
{
    run_guarded("drive report", [&] {
        const quint64 serial = ++selection_serial;
        // Never joined: a closing window abandons the worker, which then finds
        // the QPointer empty and drops its report. The worker touches no
        // widget: the window is reached only through post_to.
        std::thread([self = QPointer<VelloraApp>(this), path, exists = options.device_exists, serial,
                     history_path = history_file_path()] {
            run_guarded("drive report worker", [&] {
                DriveReport report = get_drive_info_and_smart(path, exists);
                report.history = record_in_history(history_path, report.smart_output, QDateTime::currentDateTimeUtc());
                const QList<StyledLine> block =
                    summary_block(report.base.has_value(), report.smart_output, report.outcome, report.history.lines);
                post_to(self, [block, report = std::move(report), serial](VelloraApp &app) {
                    // Dropped when a newer selection asked for another report:
                    // a slow drive must not replace the chosen drive's report.
                    if (serial == app.selection_serial)
                        app.update_ui(block, report);
                    if (!report.history.moved_aside.isEmpty())
                        app.tell_history_moved(report.history.moved_aside);
                });
            });
        }).detach();
    });
}

// Replaces both views with one finished report. A newer report clears the
// views again, which ends this one's appending.
void VelloraApp::update_ui(const QList<StyledLine> &block, const DriveReport &report)
{
    smart_box->clear();
    for (const StyledLine &line : block)
        append_styled(smart_box, line.text + QLatin1Char('\n'), line.style);
    if (!report.smart_output.isEmpty())
        append_in_pieces(*this, smart_box, report.smart_output + QLatin1Char('\n'));
    output_box->clear();
    append_in_pieces(*this, output_box, report.info + QStringLiteral("\n\n"));
    shown_drive = report.history.drive;
    update_history_action();
}

} // namespace vellora
