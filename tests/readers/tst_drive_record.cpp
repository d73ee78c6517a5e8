/*
 * Checks how a smartctl report becomes a history record and how records become CSV text. A report
 * passes through drive_record(), which gives no record when is_placeholder_serial() refuses its
 * serial; the fields are then compared with known values, where an absent value is kept apart from
 * zero. history_csv() is tested with records built by hand, so its quoting and its handling of
 * spreadsheet formulas do not depend on the report reader. The tests share one fixed point in
 * time, which makes the expected text exact.
 */
#include "readers/drive_record.h"
#include "readers/history_csv.h"
#include "support/fake_tools.h"

#include <QtTest>

using vellora::DriveRecord;
using vellora::HealthVerdict;

namespace {

using Values = QList<std::optional<qint64>>;

// hours, temperature, reallocated, critical warning, wear, spare, media errors, pending, offline uncorrectable
Values values_of(const DriveRecord &r)
{
    // One list lets a single QCOMPARE check all these fields. Its order has to stay the same as in
    // the Values{...} of the rows below, since nothing but the position says which field a number
    // belongs to.
    return {r.hours, r.temperature,  r.reallocated, r.critical_warning,     r.wear,
            r.spare, r.media_errors, r.pending,     r.offline_uncorrectable};
}

// An optional without a value: the report does not give this figure. It is not equal to 0, which
// means that it was given as zero.
const std::optional<qint64> NONE;

// In UTC, so the expected CSV text is the same in any time zone of the machine.
const QDateTime TAKEN = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

} // namespace

class TestDriveRecord : public QObject {
    Q_OBJECT

private slots:
    void placeholder_serials_data();
    void placeholder_serials();
    void record_of_a_real_report_data();
    void record_of_a_real_report();
    void sector_counts_data();
    void sector_counts();
    void csv_of_records();
    void csv_text_fields_data();
    void csv_text_fields();
};

void TestDriveRecord::placeholder_serials_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("placeholder");

    QTest::newRow("dashes") << "--" << true;
    QTest::newRow("X run") << "XXXXXXXX" << true;
    QTest::newRow("x run, any case") << "xxxxxxxxxxxx" << true;
    QTest::newRow("F run") << "FFFFFFFFFFFFFFFF" << true;
    QTest::newRow("zeros") << "0000000000" << true;
    // Dashes and blanks do not make a run of zeros real, and neither do the underscores and the
    // dot in the next row.
    QTest::newRow("zeros, dashes and blanks") << "0000-0000 0000" << true;
    QTest::newRow("zero groups with a trailing dot") << "0000_0000_0000_0000." << true;
    QTest::newRow("counting from 1") << "123456789" << true;
    QTest::newRow("counting from 0") << "0123456789" << true;
    // After 9 the count goes on with 0, then 1 again, so two full rounds are still only counting.
    QTest::newRow("counting from 1, wrapping") << "12345678901234567890" << true;
    QTest::newRow("hexadecimal digits") << "0123456789ABCDEF" << true;
    QTest::newRow("hexadecimal digits, lower case") << "0123456789abcdef" << true;
    QTest::newRow("0x and zeros") << "0x00000000" << true;
    QTest::newRow("None") << "None" << true;
    QTest::newRow("Unknown") << "unknown" << true;
    QTest::newRow("Not Available") << "Not Available" << true;
    QTest::newRow("To Be Filled By O.E.M.") << "To Be Filled By O.E.M." << true;
    QTest::newRow("Not Specified") << "Not Specified" << true;
    QTest::newRow("Default string") << "Default string" << true;
    QTest::newRow("padded with blanks") << "  123456789  " << true;
    // The limit lies between this row and "A1B2" below: three characters are too few for a serial,
    // four are enough.
    QTest::newRow("three characters") << "A1B" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("real serial") << "WD-WMATV0999999" << false;
    QTest::newRow("four characters") << "A1B2" << false;
    // A single digit other than zero makes the serial real; the same goes for 0x00000001 further
    // down.
    QTest::newRow("zeros with one digit") << "0000000001" << false;
    // A serial that merely holds such a run is real.
    QTest::newRow("counting run inside") << "S123456789" << false;
    // The last step goes from 9 to 1 instead of 0, so this is not the wrapping count accepted as a
    // placeholder above.
    QTest::newRow("counting, then off") << "1234567891" << false;
    QTest::newRow("hexadecimal digits and more") << "0123456789ABCDEF1" << false;
    QTest::newRow("0x and a digit") << "0x00000001" << false;
    QTest::newRow("a word inside") << "NoneX1234" << false;
    // Fifteen times F and then E: a run has to be of the same character to its end.
    QTest::newRow("F run and one more") << "FFFFFFFFFFFFFFFE" << false;
}

void TestDriveRecord::placeholder_serials()
{
    QFETCH(QString, serial);
    QFETCH(bool, placeholder);

    QCOMPARE(vellora::is_placeholder_serial(serial), placeholder);
    // The smallest report for this test: a model and the serial. The model is the same in all
    // rows, so only the serial decides whether there is a record.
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

    // Read in the order of values_of(): 41151 hours, 35 degrees, 0 reallocated sectors, four
    // figures that this ATA report does not give, then 0 pending and 0 offline uncorrectable.
    QTest::newRow("ATA, passing") << "report-ata-hdd-when-failed-column-passed.txt"
                                  << "WDC WD1002FBYS-01A6B0"
                                  << "WD-WMATV0999999" << Values{41151, 35, 0, NONE, NONE, NONE, NONE, 0, 0}
                                  << HealthVerdict::passed;
    QTest::newRow("ATA, failing") << "report-ata-hdd-in-the-past-temperature.txt"
                                  << "ST31500341AS"
                                  << "9VS4L8EW" << Values{7898, 45, 4095, NONE, NONE, NONE, NONE, 0, 0}
                                  << HealthVerdict::failed;
    // The reverse of the ATA rows: critical warning 9, wear 16, spare 100 and 0 media errors are
    // given, the sector counts are not. The verdict stays "passed" although the critical warning
    // is not zero, so the two are recorded independently.
    QTest::newRow("NVMe") << "report-nvme-warning-spare-and-read-only.txt"
                          << "TS128GMTE850"
                          << "D704940282?" << Values{6038, 38, NONE, 9, 16, 100, 0, NONE, NONE}
                          << HealthVerdict::passed;
    // Only the temperature and the reallocated count are expected here; even the hours have no
    // value, and must not turn into 0.
    QTest::newRow("SAS") << "report-sas.txt"
                         << "HUH721212AL5204"
                         << "8HJ39K3H" << Values{NONE, 34, 0, NONE, NONE, NONE, NONE, NONE, NONE}
                         << HealthVerdict::passed;
}

void TestDriveRecord::record_of_a_real_report()
{
    QFETCH(QString, file);
    QFETCH(QString, model);
    QFETCH(QString, serial);
    QFETCH(Values, values);
    QFETCH(HealthVerdict, verdict);

    // The time goes in as local time on purpose, so that the record has to convert it to UTC
    // itself.
    const auto record =
        vellora::drive_record(QString::fromUtf8(vellora::test::fixture("smartctl/" + file)), TAKEN.toLocalTime());
    QVERIFY(record);
    QCOMPARE(record->model, model);
    QCOMPARE(record->serial, serial);
    QCOMPARE(record->time, TAKEN);
    // The comparison above holds for the same instant in any time zone, so it would not notice a
    // time left local; this line does.
    QCOMPARE(record->time.timeSpec(), Qt::UTC);
    QCOMPARE(values_of(*record), values);
    QCOMPARE(record->verdict, verdict);
}

void TestDriveRecord::sector_counts_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<std::optional<qint64>>("pending");
    QTest::addColumn<std::optional<qint64>>("offline");

    // The optional type is written out because the columns hold optionals; a bare number would not
    // match them.
    QTest::newRow("a failing drive") << QString::fromUtf8(
        vellora::test::fixture("smartctl/report-ata-hdd-health-failed.txt"))
                                     << std::optional<qint64>(24847) << std::optional<qint64>(11);
    // A raw value with a remark is no plain count.
    QTest::newRow("raw values with remarks") << "197 Current_Pending_Sector  -O--CK   100   100   000    -    0 (2 4)\n"
                                                "198 Offline_Uncorrectable   ----CK   100   100   000    -    8 (0 0)\n"
                                             << NONE << NONE;
    // The attribute's name has to match in full: with "_Ct" at its end, 197 gives no pending
    // count. The row for 198 is read all the same and gives 5.
    QTest::newRow("another attribute's longer name")
        << "197 Current_Pending_Sector_Ct  -O--CK   100   100   000    -    3\n"
           "198 Offline_Uncorrectable   ----CK   100   100   000    -    5\n"
        << NONE << std::optional<qint64>(5);
    QTest::newRow("none") << "Device Model:     X\n" << NONE << NONE;
}

void TestDriveRecord::sector_counts()
{
    QFETCH(QString, report);

    // Without a usable serial there is no record at all, so one is put in front of the bare
    // attribute lines.
    const auto record = vellora::drive_record("Serial Number:    ZX1234\n" + report, TAKEN);
    QVERIFY(record);
    QTEST(record->pending, "pending");
    QTEST(record->offline_uncorrectable, "offline");
}

void TestDriveRecord::csv_of_records()
{
    // The fields are set by position, in the order of the CSV columns. The numbers are all
    // different, so two columns that change places show up in the text below.
    DriveRecord full{"MODEL, \"X\"", "S123", TAKEN, 10, -5, 8, HealthVerdict::failed, 4, 7, 90, 2, 3, 1};
    // One day before 1 March 2026 is 28 February, as expected in the text below.
    DriveRecord sparse{"M",  "S123", TAKEN.addDays(-1), NONE, NONE, NONE, HealthVerdict::none, NONE, NONE, NONE, NONE,
                       NONE, NONE};
    // The rows come out in the order given, here the newer one first. Absent values and
    // HealthVerdict::none become empty fields, not zeros. The temperature -5 stays a bare number:
    // the apostrophe put before a leading minus is for text fields only.
    QCOMPARE(vellora::history_csv({full, sparse}),
             QStringLiteral("model,serial,time_utc,power_on_hours,temperature_c,reallocated_sectors,verdict,"
                            "critical_warning,wear_percent,spare_percent,media_errors,pending_sectors,"
                            "offline_uncorrectable\n"
                            "\"MODEL, \"\"X\"\"\",S123,2026-03-01T12:00:00Z,10,-5,8,FAILED,4,7,90,2,3,1\n"
                            "M,S123,2026-02-28T12:00:00Z,,,,,,,,,,\n"));
}

void TestDriveRecord::csv_text_fields_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("field");

    // A spreadsheet would run a field that starts with '=', so an apostrophe goes in front. The
    // quotes inside then make the CSV quoting necessary: the whole field, apostrophe included, is
    // put in quotes and each inner quote is doubled.
    QTest::newRow("formula") << "=HYPERLINK(\"http://x\")"
                             << "\"'=HYPERLINK(\"\"http://x\"\")\"";
    QTest::newRow("plus") << "+1+2"
                          << "'+1+2";
    QTest::newRow("minus") << "-2+3"
                           << "'-2+3";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    // The tab is the one control character that is kept, and at the start of a field it gets an
    // apostrophe too.
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    // The carriage return is dropped, which leaves "=1" at the start, and that must still come out
    // with the apostrophe.
    QTest::newRow("carriage return") << "\r=1"
                                     << "'=1";
    // The literal is split after \x01 because B is a hexadecimal digit and would otherwise be
    // taken into the escape.
    QTest::newRow("control characters dropped, tab kept") << "A\x01" "B\nC\tD\x7f"
                                                          << "ABC\tD";
    // Only the first character matters: the minus within the model gets no apostrophe and no
    // quotes.
    QTest::newRow("a sign inside") << "WDC WD10-EZEX"
                                   << "WDC WD10-EZEX";
}

void TestDriveRecord::csv_text_fields()
{
    QFETCH(QString, model);
    QFETCH(QString, field);

    // The serial field goes the same way.
    DriveRecord record;
    record.model = model;
    record.serial = model;
    record.time = TAKEN;
    const QStringList lines = vellora::history_csv({record}).split('\n');
    // The header, the record and the empty part after the last newline. A newline left in the
    // model would make it more.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[1].startsWith(field + ',' + field + ",2026-03-01T12:00:00Z,"), qPrintable(lines[1]));
}

// No application object is created: these tests only turn text into values and back, without
// events or processes.
QTEST_APPLESS_MAIN(TestDriveRecord)
#include "tst_drive_record.moc"
