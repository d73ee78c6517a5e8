/*
 * Builds the window, fills its lists once and hands each later refresh on to the panels. The
 * constructor's order matters: run limits, widgets and wiring come first, then the first probe's
 * volumes and drives, and last the source of device events.
 */
#include "window/vellora_app.h"

#include "tools/device_events.h"
#include "tools/run_limits.h"
#include "window/app_identity.h"
#include "window/drive_history.h"
#include "window/drive_panel.h"
#include "widgets/guard.h"
#include "window/report_views.h"
#include "window/selftest_panel.h"
#include "window/volume_list.h"

#include <QApplication>

namespace vellora {

VelloraApp::VelloraApp(const VelloraOptions &options_, const std::function<StartupProbe()> &startup)
    : options(options_)
{
    set_run_limits(options.run_limits);
    QCoreApplication::setApplicationName(QStringLiteral("vellora"));
    // Task bars and Wayland compositors match the window to its launcher by this id.
    QGuiApplication::setDesktopFileName(QLatin1String(APP_ID));
    setWindowTitle(QStringLiteral("Vellora \u2014 Drive Diagnostic Tool"));
    resize(850, 760);
    _build_ui();
    // Wiring comes before the first fill, since show_volumes can emit problem_found and a signal
    // sent before it is connected is lost.
    wire_panels();
    const StartupProbe probe = startup ? startup() : run_startup_probe();
    QApplication::setWindowIcon(probe.icon_images.isEmpty() ? app_icon() : app_icon(probe.icon_images));
    volume_list->show_volumes(probe.volumes);
    drive_panel->show_drives(probe.drives);
    // Plugged in or removed drives show without Refresh Drives.
    device_events = options.device_events ? options.device_events(this) : new DeviceEvents(this);
    on(device_events, &DeviceEvents::block_devices_changed, this, "drives_changed", [this] { drives_changed(); });
}

VelloraApp::~VelloraApp() = default;

void VelloraApp::clear_results()
{
    report_views->clear();
    selftest_panel->clear_analysis();
    drive_history->set_shown_drive(std::nullopt);
}

void VelloraApp::refresh_all()
{
    clear_results();
    volume_list->refresh(refresh_action);
    drive_panel->refresh_drives();
}

void VelloraApp::drives_changed()
{
    // reread keeps the selected volume if the new probe still lists it, and no results are cleared
    // here, unlike in refresh_all.
    volume_list->reread();
    drive_panel->refresh_drives();
}

void VelloraApp::check_all_drives()
{
    drive_panel->check_all();
}

} // namespace vellora
