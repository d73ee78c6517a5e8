/*
 * Saves the texts of the SMART, output and analysis views as one UTF-8 text file. save_report
 * proposes a name, asks for the path and collects the texts on the UI thread; a background worker
 * then writes them and returns a step that shows the outcome. The worker itself uses just the path
 * and the collected parts, since widgets may be touched on the UI thread alone. Each outcome ends
 * in update_save_report, which decides whether the action is enabled again.
 */
#include "window/vellora_app.h"

#include "window/plain_message.h"
#include "window/report_views.h"
#include "window/selftest_panel.h"
#include "window/status_panel.h"
#include "window/view_text.h"
#include "window/volume_list.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextDocument>

namespace vellora {

namespace {

QString heading(const QString &title)
{
    return QStringLiteral("===== ") + title + QStringLiteral(" =====\n");
}

} // namespace

QString VelloraApp::report_file_name(const QDate &day) const
{
    // Takes the first word of the selected line, then what follows its last slash: "/dev/sdb1
    // ext4" gives "sdb1". With no selection, or a name that ends in a slash, nothing is left and
    // "drive" stands in.
    QString device = volume_list->selected_line().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    device = device.section(QLatin1Char('/'), -1);
    if (device.isEmpty())
        device = QStringLiteral("drive");
    // A name such as "backup:" becomes "backup_", since some file systems refuse colons in file
    // names.
    device.replace(QLatin1Char(':'), QLatin1Char('_'));
    return QStringLiteral("vellora-") + device + QLatin1Char('-') + day.toString(Qt::ISODate) + QStringLiteral(".txt");
}

QStringList VelloraApp::report_parts(const QDateTime &when) const
{
    QStringList parts;
    // Each with its line end as a part of its own: joining would copy the
    // views' texts once more on the UI thread.
    const auto add = [&parts](const QString &text) {
        // The parts are written one after another with nothing between them, so each text needs
        // its own line end. An empty text gets none and leaves no blank line.
        parts << text;
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            parts << QStringLiteral("\n");
    };
    add(QStringLiteral("Vellora ") + QLatin1String(VELLORA_VERSION) + QStringLiteral(" report, ")
        + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    add(volume_list->selected_line());
    add(heading(QStringLiteral("SMART Overview")));
    add(view_text(*report_views->smart_document()));
    add(heading(QStringLiteral("Drive Info / Diagnostic Output")));
    add(view_text(*report_views->output_document()));
    add(heading(QStringLiteral("Analysis Summary")));
    add(view_text(*selftest_panel->analysis_document()));
    return parts;
}

void VelloraApp::save_report()
{
    // Taken once, so the day in the file name and the time in the report's first line agree.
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
    status_panel->run_in_background(
        "save_report", save_report_action, QStringLiteral("Saving the report to ") + path + QStringLiteral("\u2026"),
        [this, path, parts = report_parts(now)](const StatusSay &) -> UiStep {
            // A FIFO, device node or folder is never replaced by a file.
            const QFileInfo target(path);
            // A path that does not exist yet passes, because exists() is false for it.
            if (target.exists() && !target.isFile()) {
                return [this, path] {
                    update_save_report();
                    plain_critical(this, QStringLiteral("Error"),
                                   QStringLiteral("Could not save the report to ") + path
                                       + QStringLiteral(":\nit is not a regular file."));
                };
            }
            // QSaveFile writes to a temporary file and puts it in place of the target only in
            // commit(). When a write fails, commit() is not reached and an older report at this
            // path stays whole.
            QSaveFile file(path);
            bool written = file.open(QIODevice::WriteOnly);
            for (const QString &part : parts) {
                const QByteArray bytes = part.toUtf8();
                // Compares with the byte count, not the text's length: a character such as the
                // ellipsis takes three bytes in UTF-8. After one failure no further part is
                // written.
                written = written && file.write(bytes) == bytes.size();
            }
            if (written && file.commit())
                return [this] { update_save_report(); };
            // The reason is copied out here because file is gone when the step runs.
            return [this, path, reason = file.errorString()] {
                update_save_report();
                plain_critical(this, QStringLiteral("Error"),
                               QStringLiteral("Could not save the report to ") + path + QStringLiteral(":\n") + reason);
            };
        });
}

void VelloraApp::update_save_report()
{
    // Off while a save runs, and when it ends with the views emptied meanwhile.
    save_report_action->setEnabled(!status_panel->is_busy(save_report_action)
                                   && (!report_views->smart_document()->isEmpty()
                                       || !report_views->output_document()->isEmpty()
                                       || !selftest_panel->analysis_document()->isEmpty()));
}

} // namespace vellora
