#pragma once

#include "readers/drive_record.h"
#include "window/history_module.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace vellora {

class StatusPanel;

// The drive history's actions: "Drive History…" for the drive whose report
// is shown (it opens the Drive History window), "Forget History…", and the
// notice that a broken history file was moved aside.
class DriveHistoryActions : public QObject {
    Q_OBJECT

public:
    // window is the dialogs' and the Drive History window's parent; status
    // runs the reading and the deleting; forget_control is disabled while
    // the history is being deleted.
    DriveHistoryActions(QWidget *window, StatusPanel &status, QObject *forget_control, ChooseSaveFile choose_save_file);

public slots:
    void show_drive_history();
    void forget_history();
    // The drive the shown report names, when it has records in the history.
    void set_shown_drive(const std::optional<DriveRecord> &drive);
    void tell_history_moved(const QString &moved_to);

signals:
    // Whether there is a drive whose history can be shown.
    void history_available(bool available);
    // The history file was deleted.
    void history_forgotten();

private:
    void update_history_action();
    void open_history_window(const DriveRecord &drive, const QList<DriveRecord> &records);

    QWidget *window;
    StatusPanel &status;
    QObject *forget_control;
    ChooseSaveFile choose_save_file;
    std::optional<DriveRecord> shown_drive;
    QPointer<QWidget> history_window; // made by the Drive History module
};

} // namespace vellora
