// A SMART report of any shape gives a drive record only for a real serial,
// and the record's CSV is one heading and one line, fit for a spreadsheet.
#include "fuzz_input.h"
#include "readers/drive_record.h"
#include "readers/history_csv.h"

#include <QStringList>

using vellora::fuzz::broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString report = vellora::fuzz::input_text(data, size);
    const QDateTime taken(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const std::optional<vellora::DriveRecord> record = vellora::drive_record(report, taken);
    if (!record)
        return 0;
    if (vellora::is_placeholder_serial(record->serial))
        broken("a record with a placeholder serial");
    if (record->time != taken)
        broken("a record of another time");
    const QString csv = vellora::history_csv({*record});
    if (csv.count(QLatin1Char('\n')) != 2 || !csv.endsWith(QLatin1Char('\n')))
        broken("CSV of one record that is not two lines");
    for (const QChar c : csv) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n')
            broken("a control character in the CSV");
    }
    const QString line = csv.section(QLatin1Char('\n'), 1, 1);
    const QChar first = line.isEmpty() ? QChar() : line.front();
    if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t')
        broken("a field a spreadsheet runs as a formula");
    return 0;
}
