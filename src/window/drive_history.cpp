#include "window/vellora_app.h"

#include "history/history_file.h"
#include "history/history_store.h"
#include "readers/history_lines.h"
#include "window/drive_history_window.h"
#include "window/guard.h"
#include "window/plain_message.h"

#include <QAction>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <utility>

namespace vellora {

namespace {

const QString HISTORY_FORGOTTEN = QStringLiteral("History forgotten.");
const QString FORGET_QUESTION = QStringLiteral("Delete the health history of all drives on this computer?");

} // namespace

void VelloraApp::update_history_action()
{
    history_action->setEnabled(shown_drive.has_value());
}

void VelloraApp::tell_history_moved(const QString &moved_to)
{
    plain_information(this, QStringLiteral("Drive History"),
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
                                  plain_warning(&app, QStringLiteral("Drive History"),
                                                history_off_line(history.off_reason).text);
                                  return;
                              }
                              app.open_history_window(drive, history.records);
                          };
                      });
}

void VelloraApp::open_history_window(const DriveRecord &drive, const QList<DriveRecord> &records)
{
    if (history_window)
        history_window->close();
    history_window = new DriveHistoryWindow(drive.model, drive.serial, records, options.choose_save_file, this);
    history_window->setObjectName(QStringLiteral("history_window"));
    history_window->show();
}

void VelloraApp::forget_history()
{
    if (!plain_question(this, QStringLiteral("Forget History"), FORGET_QUESTION))
        return;
    run_in_background("forget_history", forget_history_action, QStringLiteral("Deleting the drive history\u2026"),
                      [path = history_file_path()](const StatusSay &) -> UiStep {
                          const QString failure = delete_history_file(path);
                          return [failure, path](VelloraApp &app) {
                              app.shown_drive.reset();
                              app.update_history_action();
                              if (app.history_window)
                                  app.history_window->close();
                              if (failure.isEmpty()) {
                                  app.show_history_forgotten();
                                  return;
                              }
                              plain_critical(&app, QStringLiteral("Error"),
                                             QStringLiteral("Could not delete ") + path + QStringLiteral(":\n")
                                                 + failure);
                          };
                      });
}

void VelloraApp::show_history_forgotten()
{
    const qsizetype count = std::exchange(shown_history_lines, 0);
    // They stand right before the summary's rule, its first line of hyphens.
    const QTextBlock rule = smart_box->document()->find(QString(40, QLatin1Char('-'))).block();
    if (count == 0 || !rule.isValid())
        return;
    QTextBlock first = rule;
    for (qsizetype i = 0; i < count && first.previous().isValid(); ++i)
        first = first.previous();
    QTextCursor lines(first);
    lines.setPosition(rule.position() - 1, QTextCursor::KeepAnchor);
    lines.insertText(HISTORY_FORGOTTEN, view_format(smart_box, QString()));
}

} // namespace vellora
