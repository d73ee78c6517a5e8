#include "window/drive_report.h"

#include "engine/drive_check.h"
#include "history/history_file.h"
#include "widgets/guard.h"
#include "window/posting.h"
#include "window/volume_list.h"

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

// The drive check for the volume at path, as the window shows it.
DriveReport get_drive_info_and_smart(const QString &path, const PathExists &device_exists, const QString &history_path)
{
    return drive_report_of(check_volume(path, {RootMode::sudo_password, device_exists, history_path, {}}));
}

} // namespace

DriveReport drive_report_of(DriveCheck check)
{
    DriveReport report{std::move(check.device), std::move(check.details), std::move(check.report),
                       check.outcome,           std::move(check.history), std::move(check.summary)};
    add_view_line_ends(report);
    return report;
}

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
                DriveReport report = get_drive_info_and_smart(path, exists, history_path);
                post_to(self, [report = std::move(report), serial](VolumeList &list) {
                    // Dropped when a newer selection asked for another report:
                    // a slow drive must not replace the chosen drive's report.
                    if (serial == list.selection_serial)
                        emit list.report_ready(report.block, report);
                    if (!report.history.moved_aside.isEmpty())
                        emit list.history_moved(report.history.moved_aside);
                });
            });
        }).detach();
    });
}

} // namespace vellora
