#include "window/vellora_app.h"

#include "window/guard.h"
#include "window/plain_message.h"
#include "window/view_text.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QSaveFile>
#include <QTextEdit>

#include <algorithm>

namespace vellora {

namespace {

QString heading(const QString &title)
{
    return QStringLiteral("===== ") + title + QStringLiteral(" =====\n");
}

} // namespace

QString VelloraApp::selected_line() const
{
    const QList<QListWidgetItem *> selected = volumes_box->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QString VelloraApp::report_file_name(const QDate &day) const
{
    QString device = selected_line().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    device = device.section(QLatin1Char('/'), -1);
    if (device.isEmpty())
        device = QStringLiteral("drive");
    device.replace(QLatin1Char(':'), QLatin1Char('_'));
    return QStringLiteral("vellora-") + device + QLatin1Char('-') + day.toString(Qt::ISODate) + QStringLiteral(".txt");
}

QStringList VelloraApp::report_parts(const QDateTime &when) const
{
    QStringList parts;
    // Each with its line end as a part of its own: joining would copy the
    // views' texts once more on the UI thread.
    const auto add = [&parts](const QString &text) {
        parts << text;
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            parts << QStringLiteral("\n");
    };
    add(QStringLiteral("Vellora ") + QLatin1String(VELLORA_VERSION) + QStringLiteral(" report, ")
        + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    add(selected_line());
    add(heading(QStringLiteral("SMART Overview")));
    add(view_text(*smart_box->document()));
    add(heading(QStringLiteral("Drive Info / Diagnostic Output")));
    add(view_text(*output_box->document()));
    add(heading(QStringLiteral("Analysis Summary")));
    add(view_text(*analysis_box->document()));
    return parts;
}

void VelloraApp::save_report()
{
    run_guarded("save_report", [this] {
        const QDateTime now = QDateTime::currentDateTime();
        const QString proposed = QDir::home().filePath(report_file_name(now.date()));
        const QString path = options.choose_save_file
            ? options.choose_save_file(this, proposed)
            : QFileDialog::getSaveFileName(this, QStringLiteral("Save Report"), proposed,
                                           QStringLiteral("Text files (*.txt);;All files (*)"));
        if (path.isEmpty())
            return;
        // Written on a worker: encoding and syncing a report of many
        // megabytes would hold the window still.
        run_in_background("save_report", save_report_action,
                          QStringLiteral("Saving the report to ") + path + QStringLiteral("\u2026"),
                          [path, parts = report_parts(now)](const StatusSay &) -> UiStep {
                              // A FIFO, device node or folder is never replaced by a file.
                              const QFileInfo target(path);
                              if (target.exists() && !target.isFile()) {
                                  return [path](VelloraApp &app) {
                                      app.update_save_report();
                                      plain_critical(&app, QStringLiteral("Error"),
                                                     QStringLiteral("Could not save the report to ") + path
                                                         + QStringLiteral(":\nit is not a regular file."));
                                  };
                              }
                              QSaveFile file(path);
                              bool written = file.open(QIODevice::WriteOnly);
                              for (const QString &part : parts) {
                                  const QByteArray bytes = part.toUtf8();
                                  written = written && file.write(bytes) == bytes.size();
                              }
                              if (written && file.commit())
                                  return [](VelloraApp &app) { app.update_save_report(); };
                              return [path, reason = file.errorString()](VelloraApp &app) {
                                  app.update_save_report();
                                  plain_critical(&app, QStringLiteral("Error"),
                                                 QStringLiteral("Could not save the report to ") + path
                                                     + QStringLiteral(":\n") + reason);
                              };
                          });
    });
}

void VelloraApp::update_save_report()
{
    // Off while a save runs, and when it ends with the views emptied meanwhile.
    const bool saving = std::any_of(busy_actions.cbegin(), busy_actions.cend(),
                                    [this](const BusyAction &busy) { return busy.control == save_report_action; });
    save_report_action->setEnabled(!saving
                                   && (!smart_box->document()->isEmpty() || !output_box->document()->isEmpty()
                                       || !analysis_box->document()->isEmpty()));
}

} // namespace vellora
