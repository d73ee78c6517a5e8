#pragma once

#include "readers/report_block.h"
#include "window/startup_probe.h"
#include "window/vellora_options.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QDate;
class QDateTime;

namespace vellora {

class DeviceEvents;
struct DriveReport;
class DriveHistoryActions;
class DrivePanel;
class PasswordRow;
class ReportViews;
class SelfTestPanel;
class StatusPanel;
class StopRow;
class VolumeList;

// The one window of the tool: it builds its panels, wires them together and
// holds the actions of its Options menu. Widgets and panels carry their
// member names as object names.
class VelloraApp : public QWidget {
    Q_OBJECT

public:
    // Builds the window and fills the volume list from startup() (a probe
    // started earlier, so that it ran while the window was built) or, without
    // one, from a probe of its own.
    explicit VelloraApp(const VelloraOptions &options = {}, const std::function<StartupProbe()> &startup = {});
    ~VelloraApp() override;

    // The Options menu's actions.
    void clear_results();
    void refresh_all();
    void check_all_drives();
    void save_report();

private:
    // Shows the report of the newest choice, of a drive or a volume, in
    // every view that follows the shown drive.
    void show_report(const QList<StyledLine> &block, const DriveReport &report);
    // Drives or partitions came or went: both lists are read again.
    void drives_changed();
    void _build_ui();
    void wire_panels();
    QString report_file_name(const QDate &day) const;
    QStringList report_parts(const QDateTime &when) const;
    void update_save_report();

    VelloraOptions options;

    StatusPanel *status_panel = nullptr;
    PasswordRow *password_row = nullptr;
    DrivePanel *drive_panel = nullptr;
    DeviceEvents *device_events = nullptr;
    VolumeList *volume_list = nullptr;
    ReportViews *report_views = nullptr;
    SelfTestPanel *selftest_panel = nullptr;
    StopRow *stop_row = nullptr;
    DriveHistoryActions *drive_history = nullptr;

    QAction *refresh_action = nullptr;
    QAction *check_all_action = nullptr;
    QAction *save_report_action = nullptr;
    QAction *forget_history_action = nullptr;
};

} // namespace vellora
