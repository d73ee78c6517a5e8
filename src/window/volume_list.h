#pragma once

#include "readers/report_block.h"
#include "tools/device_tools.h"
#include "tools/volume_tools.h"
#include "window/drive_report.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QListWidget;
class QWidget;

namespace vellora {

class PackColumn;
class StatusPanel;

// The list of mounted volumes with the mount point of each line, the
// selection and what it starts: the drive report of the selected volume and
// the lookup of its drive for other actions. The newest selection wins: a
// report or lookup asked for before it is dropped when it arrives.
class VolumeList : public QObject {
    Q_OBJECT

public:
    // window is the dialogs' parent; status runs the lookups and refreshes.
    VolumeList(QWidget *window, StatusPanel &status, PathExists device_exists);

    // Adds the list with its label to column; returns the widgets that take
    // the focus, in tab order.
    QList<QWidget *> place(PackColumn &column);

    // Lists the volumes now, on the UI thread.
    void list_volumes();
    // Lists them in the background, with control disabled meanwhile.
    void refresh(QObject *control);
    // Lists them again in the background after drives came or went: the
    // selected volume stays selected, its report neither dropped nor asked
    // for again, while it is still listed.
    void reread();

    // The selected line, empty when none is.
    QString selected_line() const;
    std::optional<QString> resolve_base_device(const QString &any_path) const;

    // Looks the drive behind the selected volume up on a worker, then hands
    // it to found on the UI thread, unless the selection changed meanwhile.
    // Tells the user why when there is none.
    void find_selected_drive(const char *where, QObject *control,
                             const std::function<void(const QString &base)> &found);

public slots:
    void show_volumes(const VolumeProbe &probe);
    // Leaves no volume selected; reports on their way are dropped.
    void clear_selection();
    // Asks for the report of the selected volume, if one is selected.
    void on_volume_select();

signals:
    // The user selected a volume.
    void volume_chosen();
    // The report of the newest selection.
    void report_ready(const QList<StyledLine> &block, const DriveReport &report);
    // A broken history file was moved to moved_to while recording a report.
    void history_moved(const QString &moved_to);
    // A line for the output view: why listing went wrong.
    void problem_found(const QString &line);

private:
    // Fills the list from probe, asking for no report.
    void fill(const VolumeProbe &probe);
    void on_volume_press();
    void fetch_drive_info_async(const QString &path);

    QWidget *window;
    StatusPanel &status;
    PathExists device_exists;
    QListWidget *volumes_box = nullptr;
    QHash<QString, QString> path_map;
    // Counts selections (and refreshes): a drive report may fill the views,
    // and a drive lookup may start its action, only while no newer one was
    // asked for.
    quint64 selection_serial = 0;
    // Set while the event that changed the selection is being handled, so the
    // press that caused it does not ask for the same report again.
    bool selection_just_changed = false;
};

} // namespace vellora
