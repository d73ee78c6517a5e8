#pragma once

#include "readers/report_block.h"
#include "tools/device_tools.h"
#include "window/drive_report.h"
#include "window/drive_rows.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QListView;
class QMenu;
class QModelIndex;
class QPoint;
class QWidget;

namespace vellora {

class PackColumn;
class StatusPanel;

// What listing the drives found: the drives, or why there are none, and
// the mount points on each (by kernel name).
struct DriveListing {
    DriveList list;
    QHash<QString, QStringList> mount_points;
};

// Lists the drives and their mount points. Runs lsblk twice; call on a worker.
DriveListing list_drive_listing();

// Every physical drive at a glance, mounted or not: a strip of one row per
// drive (drives_view) with its health, read for all drives at once without
// waking the sleeping ones, and the drive the user chose from it. Choosing a
// row reads that drive and shows its report as a volume's is shown; the
// newest choice wins, as in the volume list.
class DrivePanel : public QObject {
    Q_OBJECT

public:
    // window is the menus' parent; status runs the listing.
    DrivePanel(QWidget *window, StatusPanel &status, PathExists device_exists);

    // Adds the strip with its label to column; returns the widgets that take
    // the focus, in tab order.
    QList<QWidget *> place(PackColumn &column);

    // Lists the drives again in the background; the selected row stays
    // selected when its drive is still listed, and drives still listed keep
    // what was read of them.
    void refresh_drives();
    // Reads every listed drive that is not virtual, none woken: the first
    // alone, then at most four at a time. Without a password nothing is read.
    // then runs on the UI thread once sudo accepted the password for the
    // first drive, or at once when there is nothing to read; never after a
    // refusal, so that it starts no further sudo with that password.
    void check_all(const std::function<void()> &then = {});
    // Reads the drive of row, waking it, and shows its report.
    void check_now(int row);

    // The drive the user chose in the strip, when a drive (not a volume)
    // was chosen last; else empty.
    QString chosen_drive() const { return chosen; }

public slots:
    void show_drives(const DriveListing &listing);
    // A volume was chosen: the strip's choice and its reports on their way
    // are dropped.
    void drop_choice();
    // Shows the row of disk as selected, reading nothing.
    void show_drive_of(const QString &disk);

signals:
    // The report of the newest chosen drive.
    void report_ready(const QList<StyledLine> &block, const DriveReport &report);
    // The user chose the drive at path.
    void drive_chosen(const QString &path);
    // A broken history file was moved to moved_to while recording a reading.
    void history_moved(const QString &moved_to);

private:
    void on_selection_changed();
    void read_chosen(int row, bool wake);
    void show_context_menu(const QPoint &pos);
    void on_activated(const QModelIndex &index);
    void select_quietly(int row);
    int selected_row() const;
    // Reads the drives at targets in one round (check_all).
    void read_round(const QStringList &targets, const std::function<void()> &then);
    // Every row that is not virtual (of only those at the paths in only,
    // when given) in the given state.
    void mark_readable_rows(RowState state, const QString &reason = {}, const QStringList &only = {});
    // Puts what reading (take_check's row) says into the row of path, if listed.
    // The round's first drive was read: sudo took the password.
    void first_read_done();
    void take_reading(const QString &path, const DriveRow &reading);

    QWidget *window;
    StatusPanel &status;
    PathExists device_exists;
    QListView *drives_view = nullptr;
    QLabel *drives_problem = nullptr;
    QMenu *drive_menu = nullptr;
    DriveListModel *model = nullptr;
    QString chosen;
    // Counts choices: a report may fill the views only while no newer choice
    // (of a drive or of a volume) was made.
    quint64 selection_serial = 0;
    // Set while the panel itself changes the selection.
    bool selecting_quietly = false;
    // Whether a round read the drives with the saved password, and whether
    // sudo refused it: drives listed later are read only after a round that
    // was not refused.
    bool round_started = false;
    bool password_refused_seen = false;
    // Set while a round's first drive waits for sudo to take the password: a
    // drive chosen meanwhile is read after it (the newest choice only), and
    // not at all when sudo refused, so a wrong password is tried once.
    bool first_read_pending = false;
    std::function<void()> after_first_read;
};

} // namespace vellora
