#include "window/vellora_app.h"

#include "window/guard.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextEdit>

namespace vellora {

namespace {

QString heading(const QString &title)
{
    return QStringLiteral("===== ") + title + QStringLiteral(" =====\n");
}

QString with_line_end(const QString &text)
{
    return text.endsWith(QLatin1Char('\n')) || text.isEmpty() ? text : text + QLatin1Char('\n');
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

QString VelloraApp::report_text(const QDateTime &when) const
{
    QString text = QStringLiteral("Vellora ") + QLatin1String(VELLORA_VERSION) + QStringLiteral(" report, ")
        + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\n');
    text += with_line_end(selected_line());
    text += heading(QStringLiteral("SMART Overview")) + with_line_end(smart_box->toPlainText());
    text += heading(QStringLiteral("Drive Info / Diagnostic Output")) + with_line_end(output_box->toPlainText());
    text += heading(QStringLiteral("Analysis Summary")) + with_line_end(analysis_box->toPlainText());
    return text;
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
        QSaveFile file(path);
        const QByteArray bytes = report_text(now).toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            QMessageBox::critical(this, QStringLiteral("Error"),
                                  QStringLiteral("Could not save the report to ") + path + QStringLiteral(":\n")
                                      + file.errorString());
        }
    });
}

void VelloraApp::update_save_report()
{
    save_report_action->setEnabled(!smart_box->document()->isEmpty() || !output_box->document()->isEmpty()
                                   || !analysis_box->document()->isEmpty());
}

} // namespace vellora
