#include "window/drive_report.h"

#include "history/history_file.h"
#include "history/history_report.h"
#include "readers/report_block.h"
#include "tools/command_runner.h"
#include "tools/device_tools.h"
#include "tools/smartctl.h"
#include "window/guard.h"
#include "window/posting.h"
#include "window/volume_list.h"

#include <QDateTime>

#include <exception>
#include <memory>
#include <thread>

namespace vellora {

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

void VolumeList::fetch_drive_info_async(const QString &path)
{
    run_guarded("drive report", [&] {
        const quint64 serial = ++selection_serial;
        // Never joined: a closing window abandons the worker, which then finds
        // the QPointer empty and drops its report. The worker touches no
        // widget: the window is reached only through post_to.
        std::thread([self = QPointer<VolumeList>(this), path, exists = device_exists, serial,
                     history_path = history_file_path()] {
            run_guarded("drive report worker", [&] {
                DriveReport report = get_drive_info_and_smart(path, exists);
                report.history = record_in_history(history_path, report.smart_output, QDateTime::currentDateTimeUtc());
                const QList<StyledLine> block =
                    summary_block(report.base.has_value(), report.smart_output, report.outcome, report.history.lines);
                add_view_line_ends(report);
                post_to(self, [block, report = std::move(report), serial](VolumeList &list) {
                    // Dropped when a newer selection asked for another report:
                    // a slow drive must not replace the chosen drive's report.
                    if (serial == list.selection_serial)
                        emit list.report_ready(block, report);
                    if (!report.history.moved_aside.isEmpty())
                        emit list.history_moved(report.history.moved_aside);
                });
            });
        }).detach();
    });
}

} // namespace vellora
