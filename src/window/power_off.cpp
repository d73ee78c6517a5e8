#include "window/vellora_app.h"

#include "tools/command_runner.h"
#include "window/busy_cursor.h"
#include "window/guard.h"

#include <QLineEdit>
#include <QMessageBox>

#include <exception>

namespace vellora {

void VelloraApp::unmount_drive()
{
    run_guarded("unmount_drive", [this] {
        const QString dev = unmount_entry->text().trimmed();
        if (!dev.startsWith(QLatin1String("/dev/"))) {
            QMessageBox::critical(this, QStringLiteral("No Device"),
                                  QStringLiteral("Please enter a valid device path like /dev/sdX"));
            return;
        }
        const QString failed = QStringLiteral("Failed to unmount/power-off ") + dev + QStringLiteral("\n\n");
        bool powered_off = false;
        QString combined;
        try {
            const BusyCursor busy;
            // The power-off runs whatever the unmount said: a whole disk that
            // holds no file system has nothing to unmount.
            const QString out1 = run_root_task({QStringLiteral("udisksctl"), QStringLiteral("unmount"),
                                                QStringLiteral("-b"), dev});
            const RootTaskResult out2 = run_root_task_result(
                {QStringLiteral("udisksctl"), QStringLiteral("power-off"), QStringLiteral("-b"), dev});
            combined = (out1 + QLatin1Char('\n') + out2.text).trimmed();
            powered_off = out2.succeeded;
        } catch (const std::exception &e) {
            QMessageBox::critical(this, QStringLiteral("Error"), failed + QString::fromUtf8(e.what()));
            return;
        }
        // Only a power-off that ran and exited 0 is a success; anything else
        // (no password, a refusal, a busy device) must not read as one.
        if (powered_off) {
            QMessageBox::information(this, QStringLiteral("Drive Unmounted"),
                                     QStringLiteral("Drive ") + dev
                                         + QStringLiteral(" unmounted and powered off.\n\n") + combined);
        } else {
            QMessageBox::critical(this, QStringLiteral("Error"), failed + combined);
        }
    });
}

} // namespace vellora
