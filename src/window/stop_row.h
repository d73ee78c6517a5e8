#pragma once

#include "tools/device_tools.h"
#include "tools/volume_tools.h"
#include "window/power_off.h"

#include <QList>
#include <QObject>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vellora {

class StatusPanel;

// Stopping a drive: the entry for its device and the button that unmounts
// its file systems and powers it off, in the background.
class StopRow : public QObject {
    Q_OBJECT

public:
    // window is the dialogs' parent; status runs the power-off.
    StopRow(QWidget *window, StatusPanel &status, PathExists device_exists);

    // Fills row, against its right edge; returns the widgets that take the
    // focus, in tab order.
    QList<QWidget *> place(QHBoxLayout &row);

public slots:
    // Puts device into the entry, for the next Unmount & Stop.
    void set_device(const QString &device);

signals:
    // The volumes as they were listed after a power-off.
    void volumes_probed(const VolumeProbe &probe);

private:
    void unmount_drive();
    // The dialog that says what stopping the disk did: what was unmounted,
    // or which step failed and why, with the tools' whole answers as details.
    void show_stop_result(const PowerOffOutcome &outcome);

    QWidget *window;
    StatusPanel &status;
    PathExists device_exists;
    QLineEdit *unmount_entry = nullptr;
    QPushButton *unmount_button = nullptr;
};

} // namespace vellora
