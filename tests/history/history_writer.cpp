// Records count reports of one drive, each 11 minutes after the one before,
// in the history file at path: one of two writers running at once.
// Usage: history_writer PATH SERIAL COUNT. Exits 1 on the first record lost.

#include "engine/history_report.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString report = "Device Model:     WRITER DRIVE\nSerial Number:    " + args[2] + "\n";
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < args[3].toInt(); ++i) {
        const vellora::ReportHistory history =
            vellora::record_in_history(args[1], report, start.addSecs(qint64(i) * 11 * 60));
        if (!history.drive) {
            QTextStream(stderr) << "record " << i
                                << " lost: " << (history.lines.isEmpty() ? QString() : history.lines.first().text)
                                << "\n";
            return 1;
        }
    }
    return 0;
}
