/*
 * Runs the drive history's dialogs, reading and deleting around one remembered drive. A new shown
 * drive is stored and announced through history_available; showing its history reads the file on a
 * worker, then opens a window from a module loaded at that moment. Forgetting asks first, deletes
 * on a worker, then drops the remembered drive and closes the window. The worker functions touch
 * only captured copies, and members are used in the steps they return.
 */
#include "window/drive_history.h"

#include "history/history_file.h"
#include "history/history_store.h"
#include "readers/history_lines.h"
#include "window/history_module.h"
#include "window/plain_message.h"
#include "window/status_panel.h"

#include <QWidget>

namespace vellora {

namespace {

const QString FORGET_QUESTION = QStringLiteral("Delete the health history of all drives on this computer?");

} // namespace

DriveHistoryActions::DriveHistoryActions(QWidget *window, StatusPanel &status, QObject *forget_control,
                                         ChooseSaveFile choose_save_file)
    : QObject(window)
    , window(window)
    , status(status)
    , forget_control(forget_control)
    , choose_save_file(std::move(choose_save_file))
{
    setObjectName(QStringLiteral("drive_history"));
}

void DriveHistoryActions::set_shown_drive(const std::optional<DriveRecord> &drive)
{
    shown_drive = drive;
    update_history_action();
}

void DriveHistoryActions::update_history_action()
{
    emit history_available(shown_drive.has_value());
}

void DriveHistoryActions::tell_history_moved(const QString &moved_to)
{
    plain_information(window, QStringLiteral("Drive History"),
                      QStringLiteral("The drive history file was damaged or written by a newer version of "
                                     "Vellora. It was moved to\n%1\nand a new history was started.")
                          .arg(moved_to));
}

void DriveHistoryActions::show_drive_history()
{
    // Without a drive there is no model and serial to look up, so the request does nothing.
    if (!shown_drive)
        return;
    // Reading happens on the worker; the window only shows what it got.
    status.run_in_background("show_drive_history", nullptr, QStringLiteral("Reading the drive history\u2026"),
                             [this, drive = *shown_drive, path = history_file_path()](const StatusSay &) -> UiStep {
                                 // The drive and path were copied when the action was started, so
                                 // a different drive shown meanwhile does not change which history
                                 // is read or which name the window gets.
                                 const DriveHistory history = read_drive_history(path, drive.model, drive.serial);
                                 return [this, drive, history] {
                                     // A reason here means the history is off, and the user gets
                                     // that reason instead of an empty window.
                                     if (!history.off_reason.isEmpty()) {
                                         plain_warning(window, QStringLiteral("Drive History"),
                                                       history_off_line(history.off_reason).text);
                                         return;
                                     }
                                     open_history_window(drive, history.records);
                                 };
                             });
}

void DriveHistoryActions::open_history_window(const DriveRecord &drive, const QList<DriveRecord> &records)
{
    // The module brings Qt Charts along, so it is loaded only now.
    const HistoryModule module = load_history_module();
    // No create function means the load failed; an already open history window is left as it is.
    if (!module.create) {
        plain_critical(
            window, QStringLiteral("Error"),
            QStringLiteral("Could not load the Drive History module\n%1:\n%2").arg(module.path, module.error));
        return;
    }
    // The old window is closed first, so a second request replaces it. The pointer is a QPointer
    // and turns null when the window is destroyed, so one the user closed earlier is not touched
    // here.
    if (history_window)
        history_window->close();
    history_window = module.create(drive.model, drive.serial, records, choose_save_file, window);
    history_window->setObjectName(QStringLiteral("history_window"));
    history_window->show();
}

void DriveHistoryActions::forget_history()
{
    if (!plain_question(window, QStringLiteral("Forget History"), FORGET_QUESTION))
        return;
    status.run_in_background("forget_history", forget_control, QStringLiteral("Deleting the drive history\u2026"),
                             [this, path = history_file_path()](const StatusSay &) -> UiStep {
                                 const QString failure = delete_history_file(path);
                                 // The first two steps run whether or not the deletion worked: the
                                 // drive is dropped, which also announces that no history is
                                 // available, and the window with the old records goes.
                                 return [this, failure, path] {
                                     set_shown_drive(std::nullopt);
                                     if (history_window)
                                         history_window->close();
                                     if (failure.isEmpty()) {
                                         // Emitted only when delete_history_file gave no failure
                                         // text, so receivers can rely on the deletion having
                                         // succeeded.
                                         emit history_forgotten();
                                         return;
                                     }
                                     plain_critical(window, QStringLiteral("Error"),
                                                    QStringLiteral("Could not delete ") + path + QStringLiteral(":\n")
                                                        + failure);
                                 };
                             });
}

} // namespace vellora
