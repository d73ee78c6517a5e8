#include "window/vellora_app.h"

#include "history/history_file.h"
#include "history/history_store.h"
#include "readers/history_lines.h"
#include "window/guard.h"
#include "window/history_module.h"

#include <QAction>
#include <QMessageBox>

namespace vellora {

namespace {

const QString FORGET_QUESTION = QStringLiteral("Delete the health history of all drives on this computer?");

} // namespace

void VelloraApp::update_history_action()
{
    history_action->setEnabled(shown_drive.has_value());
}

void VelloraApp::tell_history_moved(const QString &moved_to)
{
    QMessageBox::information(this, QStringLiteral("Drive History"),
                             QStringLiteral("The drive history file was damaged or written by a newer version of "
                                            "Vellora. It was moved to\n%1\nand a new history was started.")
                                 .arg(moved_to));
}

void VelloraApp::show_drive_history()
{
    if (!shown_drive)
        return;
    // Reading happens on the worker; the window only shows what it got.
    run_in_background("show_drive_history", nullptr, QStringLiteral("Reading the drive history\u2026"),
                      [drive = *shown_drive, path = history_file_path()](const StatusSay &) -> UiStep {
                          const DriveHistory history = read_drive_history(path, drive.model, drive.serial);
                          return [drive, history](VelloraApp &app) {
                              if (!history.off_reason.isEmpty()) {
                                  QMessageBox::warning(&app, QStringLiteral("Drive History"),
                                                       history_off_line(history.off_reason).text);
                                  return;
                              }
                              app.open_history_window(drive, history.records);
                          };
                      });
}

void VelloraApp::open_history_window(const DriveRecord &drive, const QList<DriveRecord> &records)
{
    // The module brings Qt Charts along, so it is loaded only now.
    const HistoryModule module = load_history_module();
    if (!module.create) {
        QMessageBox box(
            QMessageBox::Critical, QStringLiteral("Error"),
            QStringLiteral("Could not load the Drive History module\n%1:\n%2").arg(module.path, module.error),
            QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    if (history_window)
        history_window->close();
    history_window = module.create(drive.model, drive.serial, records, options.choose_save_file, this);
    history_window->setObjectName(QStringLiteral("history_window"));
    history_window->show();
}

void VelloraApp::forget_history()
{
    if (QMessageBox::question(this, QStringLiteral("Forget History"), FORGET_QUESTION) != QMessageBox::Yes)
        return;
    run_in_background("forget_history", forget_history_action, QStringLiteral("Deleting the drive history\u2026"),
                      [path = history_file_path()](const StatusSay &) -> UiStep {
                          const QString failure = delete_history_file(path);
                          return [failure, path](VelloraApp &app) {
                              app.shown_drive.reset();
                              app.update_history_action();
                              if (app.history_window)
                                  app.history_window->close();
                              if (!failure.isEmpty()) {
                                  QMessageBox::critical(&app, QStringLiteral("Error"),
                                                        QStringLiteral("Could not delete ") + path
                                                            + QStringLiteral(":\n") + failure);
                              }
                          };
                      });
}

} // namespace vellora
