#include "ui/vellora_app.h"

#include "exec/command_runner.h"
#include "smart/report_block.h"
#include "smart/smartctl.h"
#include "storage/device_lookup.h"
#include "ui/guard.h"

#include <QListWidget>
#include <QTextEdit>

#include <exception>
#include <thread>

namespace vellora {

namespace {

// What one worker gathered for the window.
struct DriveReport {
    std::optional<QString> base; // absent when gathering failed
    QString info;                // the output view's text
    QString smart_output;        // the raw report, empty when gathering failed
};

DriveReport get_drive_info_and_smart(const QString &path, const PathExists &device_exists)
{
    try {
        const std::optional<QString> base =
            lookup_base_device(path, [](const QStringList &cmd) { return run_cmd(cmd); }, device_exists);
        if (!base)
            return {std::nullopt, NO_DEVICE_MESSAGE, {}};
        const QString lsblk_info =
            run_cmd({QStringLiteral("lsblk"), QStringLiteral("-o"), QStringLiteral("NAME,MODEL,SERIAL,VENDOR,SIZE"), *base});
        const QString smart_output = run_smartctl_bundle(*base);
        return {base, drive_details_text(*base, lsblk_info, smart_output), smart_output};
    } catch (const std::exception &e) {
        return {std::nullopt, DRIVE_INFO_ERROR_PREFIX + QString::fromUtf8(e.what()), {}};
    }
}

// Replaces both views with one finished report; runs on the UI thread.
void update_ui(VelloraApp &app, const QString &block, const DriveReport &report)
{
    app.smart_box->clear();
    QStringList lines = block.split(QLatin1Char('\n'));
    // The block's final line feed ends its last line; it starts none.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (const QString &line : lines)
        app.append_styled(app.smart_box, line + QLatin1Char('\n'), summary_line_style(line));
    if (!report.smart_output.isEmpty())
        app.append_styled(app.smart_box, report.smart_output + QLatin1Char('\n'));
    app.output_box->clear();
    app.append_styled(app.output_box, report.info + QStringLiteral("\n\n"));
}

// Gathers the report on a background thread and hands it over in one step.
// Touches no widget: the window is reached only through post_to.
void worker(const QPointer<VelloraApp> &self, const QString &path, const PathExists &device_exists)
{
    run_guarded("drive report worker", [&] {
        DriveReport report = get_drive_info_and_smart(path, device_exists);
        const QString block = summary_block(report.base.has_value(), report.smart_output);
        VelloraApp::post_to(self, [block, report = std::move(report)](VelloraApp &app) {
            update_ui(app, block, report);
        });
    });
}

} // namespace

void VelloraApp::on_volume_select()
{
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

void VelloraApp::fetch_drive_info_async(const QString &path)
{
    run_guarded("drive report", [&] {
        // Never joined: a closing window abandons the worker, which then finds
        // the QPointer empty and drops its report.
        std::thread(worker, QPointer<VelloraApp>(this), path, device_exists).detach();
    });
}

} // namespace vellora
