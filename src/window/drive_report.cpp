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

// Both views' texts end with their line ends added here, on the worker: a
// copy of a report of many megabytes holds the UI thread for tens of
// milliseconds.
void add_view_line_ends(DriveReport &report)
{
    if (!report.smart_output.isEmpty())
        report.smart_output += QLatin1Char('\n');
    report.info += QStringLiteral("\n\n");
}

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
                add_view_line_ends(report);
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
        append_in_pieces(smart_box, report.smart_output);
    output_box->clear();
    append_in_pieces(output_box, report.info);
    shown_drive = report.history.drive;
    shown_history_lines = report.history.lines.size();
    update_history_action();
}

} // namespace vellora
