// The output forms of check runs that the fake drives do not make: a counter
// that rose since the last check, label values that need escaping, many
// drives against the first line's length.
#include "check/check_forms.h"

#include <QTest>

using namespace vellora;

namespace {

// Builds a drive without running any tool: only the name, the device path and the assessment are
// filled in, and a test adds what else it needs.
CheckedDrive drive_with(const QString &name, DriveLevel level, const QList<Reason> &reasons)
{
    CheckedDrive drive;
    drive.name = name;
    drive.device = QStringLiteral("/dev/") + name;
    drive.check.device = drive.device;
    drive.check.assessment = {level, reasons};
    return drive;
}

QString first_line(const CheckRun &run)
{
    return nagios_output(run).section(QLatin1Char('\n'), 0, 0);
}

} // namespace

// Feeds hand-made check runs straight to the output functions, so no process is started and no
// fake tool is needed.
class TestCheckForms : public QObject {
    Q_OBJECT

private slots:
    void short_text_names_the_rise_since_the_last_check()
    {
        CheckedDrive drive =
            drive_with(QStringLiteral("sdb"), DriveLevel::watch, {{ReasonKind::reallocated, 8, std::nullopt}});
        drive.check.values.reallocated = 8;
        // The older record has to exist before its counter is set through the arrow; the rise
        // shown is then 8 - 0 = 8.
        drive.check.history.older = DriveRecord{};
        drive.check.history.older->reallocated = 0;
        CheckRun run;
        run.drives = {drive};

        QCOMPARE(
            first_line(run),
            QStringLiteral("VELLORA WARNING - sdb: Watch – 8 reallocated sectors (+8) | 'sdb_reallocated'=8c;;;0;"));
    }

    // Six drives, sda to sdf, all need replacing; the line names the first and counts the other
    // five as "(+5 more)".
    void first_line_stays_short_with_many_drives()
    {
        CheckRun run;
        for (int i = 0; i < 6; ++i) {
            run.drives << drive_with(QStringLiteral("sd%1").arg(QChar(u'a' + i)), DriveLevel::replace,
                                     {{ReasonKind::media_errors, 1000 + i, std::nullopt}});
        }

        // The length limit is for the readable text, so the performance data after the bar is cut
        // off first.
        const QString line = first_line(run).section(QStringLiteral(" | "), 0, 0);

        QVERIFY2(line.size() < 80, qPrintable(line));
        QVERIFY2(line == (QStringLiteral("VELLORA CRITICAL - sda: Replace – 1000 media errors (+5 more)")),
                 qPrintable(line));
    }

    void prometheus_label_values_are_escaped()
    {
        // The name holds a quote, a backslash and a real line break, the three characters that the
        // text format escapes in label values.
        CheckedDrive drive = drive_with(QStringLiteral("odd\"name\\x\ny"), DriveLevel::good, {});
        CheckRun run;
        run.checked_at = QDateTime::fromSecsSinceEpoch(1800000000);
        run.drives = {drive};

        const QString text = prometheus_output(run);

        QVERIFY2(
            text.contains(QStringLiteral("vellora_device_level{device=\"odd\\\"name\\\\x\\ny\",level=\"good\"} 1\n")),
            qPrintable(text));
        // The timestamp has to be the last line, closed by a line break.
        QVERIFY(text.endsWith(QStringLiteral("vellora_check_timestamp_seconds 1800000000\n")));
    }
};

QTEST_GUILESS_MAIN(TestCheckForms)
#include "tst_check_forms.moc"
