#include "readers/drive_record.h"
#include "readers/history_csv.h"
#include "support/fake_tools.h"

#include <QtTest>

using vellora::DriveRecord;
using vellora::HealthVerdict;

namespace {

using Values = QList<std::optional<qint64>>;

// hours, temperature, reallocated, critical warning, wear, spare, media errors
Values values_of(const DriveRecord &r)
{
    return {r.hours, r.temperature, r.reallocated, r.critical_warning, r.wear, r.spare, r.media_errors};
}

const std::optional<qint64> NONE;

const QDateTime TAKEN = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

} // namespace

class TestDriveRecord : public QObject {
    Q_OBJECT

private slots:
    void placeholder_serials_data();
    void placeholder_serials();
    void record_of_a_real_report_data();
    void record_of_a_real_report();
    void csv_of_records();
};

void TestDriveRecord::placeholder_serials_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("placeholder");

    QTest::newRow("dashes") << "--" << true;
    QTest::newRow("X run") << "XXXXXXXX" << true;
    QTest::newRow("zeros") << "0000000000" << true;
    QTest::newRow("zeros, dashes and blanks") << "0000-0000 0000" << true;
    QTest::newRow("Not Specified") << "Not Specified" << true;
    QTest::newRow("Default string") << "Default string" << true;
    QTest::newRow("three characters") << "A1B" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("real serial") << "WD-WMATV0999999" << false;
    QTest::newRow("four characters") << "A1B2" << false;
    QTest::newRow("zeros with one digit") << "0000000001" << false;
}

void TestDriveRecord::placeholder_serials()
{
    QFETCH(QString, serial);
    QFETCH(bool, placeholder);

    QCOMPARE(vellora::is_placeholder_serial(serial), placeholder);
    const QString report = "Device Model:     SOME DRIVE\nSerial Number:    " + serial + "\n";
    QCOMPARE(vellora::drive_record(report, TAKEN).has_value(), !placeholder);
}

void TestDriveRecord::record_of_a_real_report_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<Values>("values");
    QTest::addColumn<HealthVerdict>("verdict");

    QTest::newRow("ATA, passing") << "report-ata-hdd-when-failed-column-passed.txt"
                                  << "WDC WD1002FBYS-01A6B0"
                                  << "WD-WMATV0999999" << Values{41151, 35, 0, NONE, NONE, NONE, NONE}
                                  << HealthVerdict::passed;
    QTest::newRow("ATA, failing") << "report-ata-hdd-in-the-past-temperature.txt"
                                  << "ST31500341AS"
                                  << "9VS4L8EW" << Values{7898, 45, 4095, NONE, NONE, NONE, NONE}
                                  << HealthVerdict::failed;
    QTest::newRow("NVMe") << "report-nvme-warning-spare-and-read-only.txt"
                          << "TS128GMTE850"
                          << "D704940282?" << Values{6038, 38, NONE, 9, 16, 100, 0} << HealthVerdict::passed;
    QTest::newRow("SAS") << "report-sas.txt"
                         << "HUH721212AL5204"
                         << "8HJ39K3H" << Values{NONE, 34, 0, NONE, NONE, NONE, NONE} << HealthVerdict::passed;
}

void TestDriveRecord::record_of_a_real_report()
{
    QFETCH(QString, file);
    QFETCH(QString, model);
    QFETCH(QString, serial);
    QFETCH(Values, values);
    QFETCH(HealthVerdict, verdict);

    const auto record =
        vellora::drive_record(QString::fromUtf8(vellora::test::fixture("smartctl/" + file)), TAKEN.toLocalTime());
    QVERIFY(record);
    QCOMPARE(record->model, model);
    QCOMPARE(record->serial, serial);
    QCOMPARE(record->time, TAKEN);
    QCOMPARE(record->time.timeSpec(), Qt::UTC);
    QCOMPARE(values_of(*record), values);
    QCOMPARE(record->verdict, verdict);
}

void TestDriveRecord::csv_of_records()
{
    DriveRecord full{"MODEL, \"X\"", "S123", TAKEN, 10, 35, 8, HealthVerdict::failed, 4, 7, 90, 2};
    DriveRecord sparse{"M", "S123", TAKEN.addDays(-1), NONE, NONE, NONE, HealthVerdict::none, NONE, NONE, NONE, NONE};
    QCOMPARE(vellora::history_csv({full, sparse}),
             QStringLiteral("model,serial,time_utc,power_on_hours,temperature_c,reallocated_sectors,verdict,"
                            "critical_warning,wear_percent,spare_percent,media_errors\n"
                            "\"MODEL, \"\"X\"\"\",S123,2026-03-01T12:00:00Z,10,35,8,FAILED,4,7,90,2\n"
                            "M,S123,2026-02-28T12:00:00Z,,,,,,,,\n"));
}

QTEST_APPLESS_MAIN(TestDriveRecord)
#include "tst_drive_record.moc"
