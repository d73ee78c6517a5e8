#include "readers/report_summary.h"

#include "support/fake_tools.h"

#include <QStringDecoder>
#include <QTest>

#include <functional>

using namespace vellora;

using MakeText = std::function<QString()>;
Q_DECLARE_METATYPE(MakeText)

namespace {

// The summary texts, written out with their code points: U+2013 en dash,
// U+00B0 degree sign.
const QString MEDIA_EXCELLENT = QString::fromUtf16(u"Media health is excellent \u2013 no bad sectors remapped.");
const QString MEDIA_REALLOCATED =
    QString::fromUtf16(u"Drive has reallocated sectors \u2013 monitor closely, risk is rising.");
const QString NO_TEMPERATURE = QStringLiteral("Temperature data not found in SMART output.");
const QString PASSED = QString::fromUtf16(u"SMART firmware check: PASSED \u2013 no internal warnings.");
const QString FAILED = QString::fromUtf16(u"SMART firmware check: FAILED \u2013 replace immediately.");

QString reallocated(const QString &count)
{
    return QStringLiteral("Reallocated sectors detected: ") + count;
}

QString beyond_design_life(const QString &hours)
{
    return QStringLiteral("Drive has %1 hours").arg(hours)
        + QString::fromUtf16(u" \u2013 beyond typical design life. Higher failure risk.");
}

QString mid_life(const QString &hours)
{
    return QStringLiteral("Drive has %1 hours").arg(hours)
        + QString::fromUtf16(u" \u2013 mid-life, expect eventual wear.");
}

QString young(const QString &hours)
{
    return QStringLiteral("Drive has %1 hours").arg(hours)
        + QString::fromUtf16(u" \u2013 relatively young, low wear.");
}

QString temperature(const QString &celsius, const char16_t *comment)
{
    return QStringLiteral("Drive temperature: ") + celsius + QString::fromUtf16(u" \u00B0C \u2013 ")
        + QString::fromUtf16(comment);
}

const char16_t *const COOL = u"Excellent \u2013 drive running cool.";
const char16_t *const NORMAL = u"Temperature is within normal range.";
const char16_t *const WARM = u"Slightly warm but acceptable.";
const char16_t *const HIGH = u"High temperature \u2013 monitor closely.";
const char16_t *const TOO_HIGH = u"Too high \u2013 potential thermal risk.";

// Attribute rows in the layout smartctl -A prints.
QString reallocated_row(const QString &raw)
{
    return QStringLiteral("  5 Reallocated_Sector_Ct   PO--CK   100   100   010    -    ") + raw + u'\n';
}

QString hours_row(const QString &raw)
{
    return QStringLiteral("  9 Power_On_Hours          -O--CK   055   055   000    -    ") + raw + u'\n';
}

QString temperature_row(const QString &raw)
{
    return QStringLiteral("194 Temperature_Celsius     -O---K   025   047   000    -    ") + raw + u'\n';
}

QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(u'\n');
}

QString fixture_text(const QString &name)
{
    return QString::fromUtf8(test::fixture(QStringLiteral("smartctl/") + name));
}

} // namespace

class TestReportSummary : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void real_reports_data();
    void real_reports();
    void line_breaks_data();
    void line_breaks();
    void large_inputs_data();
    void large_inputs();
};

void TestReportSummary::rules_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("summary");

    QTest::newRow("runner without password") << QString::fromUtf16(u"\u26A0 No sudo password set.")
                                             << NO_TEMPERATURE;
    QTest::newRow("empty") << QString() << NO_TEMPERATURE;
    QTest::newRow("USB bridge smartctl cannot read")
        << QStringLiteral("/dev/sdb: Unknown USB bridge [0x152d:0x0578 (0x209)]\n"
                          "Please specify device type with the -d option.\n")
        << NO_TEMPERATURE;
    QTest::newRow("healthy old drive, four lines in order")
        << QStringLiteral("SMART overall-health self-assessment test result: PASSED\n") + reallocated_row("0")
               + hours_row("30500") + temperature_row("36 (Min/Max 20/41)")
        << lines({MEDIA_EXCELLENT, beyond_design_life("30500"), temperature("36", NORMAL), PASSED});

    // Remapped sectors: the first Reallocated_Sector_Ct line alone decides.
    QTest::newRow("reallocated 8") << reallocated_row("8")
                                   << lines({MEDIA_REALLOCATED, reallocated("8"), NO_TEMPERATURE});
    QTest::newRow("second reallocated line never read")
        << reallocated_row("16 (Average 3)") + reallocated_row("8") << NO_TEMPERATURE;
    QTest::newRow("reallocated with plus sign") << reallocated_row("+8")
                                                << lines({MEDIA_REALLOCATED, reallocated("8"), NO_TEMPERATURE});
    QTest::newRow("reallocated with leading zeros") << reallocated_row("008")
                                                    << lines({MEDIA_REALLOCATED, reallocated("8"), NO_TEMPERATURE});
    QTest::newRow("minus zero is zero") << reallocated_row("-0") << lines({MEDIA_EXCELLENT, NO_TEMPERATURE});
    QTest::newRow("negative count") << reallocated_row("-3")
                                    << lines({MEDIA_REALLOCATED, reallocated("-3"), NO_TEMPERATURE});
    QTest::newRow("name in another letter case") << QStringLiteral("reallocated_sector_ct 8\n") << NO_TEMPERATURE;
    QTest::newRow("sign alone") << reallocated_row("-") << NO_TEMPERATURE;
    QTest::newRow("digits of another script")
        << reallocated_row(QString::fromUtf16(u"\u0668")) + hours_row(QString::fromUtf16(u"\uFF13\uFF10\uFF10\uFF10\uFF11"))
        << NO_TEMPERATURE;
    QTest::newRow("no-break space is not a separator")
        << reallocated_row(QString::fromUtf16(u"\u00A08")) << NO_TEMPERATURE;
    QTest::newRow("trailing white space after the value")
        << QStringLiteral("  5 Reallocated_Sector_Ct   PO--CK   100   100   010    -    8 \t\v\f\n")
        << lines({MEDIA_REALLOCATED, reallocated("8"), NO_TEMPERATURE});

    // Power-on hours: strict bounds, the last parsable line wins, exact at any length.
    QTest::newRow("20000 hours") << hours_row("20000") << lines({young("20000"), NO_TEMPERATURE});
    QTest::newRow("20001 hours") << hours_row("20001") << lines({mid_life("20001"), NO_TEMPERATURE});
    QTest::newRow("30000 hours") << hours_row("30000") << lines({mid_life("30000"), NO_TEMPERATURE});
    QTest::newRow("30001 hours") << hours_row("30001") << lines({beyond_design_life("30001"), NO_TEMPERATURE});
    QTest::newRow("last parsable hours line wins")
        << hours_row("100") + hours_row("35000") + hours_row("81386h+02m+59.670s")
        << lines({beyond_design_life("35000"), NO_TEMPERATURE});
    QTest::newRow("hours and minutes only") << hours_row("81386h+02m+59.670s") << NO_TEMPERATURE;
    QTest::newRow("hours beyond 64 bits")
        << hours_row("123456789012345678901234567890")
        << lines({beyond_design_life("123456789012345678901234567890"), NO_TEMPERATURE});
    QTest::newRow("hours with zeros beyond 64 bits")
        << hours_row("000000000000000000000000020001") << lines({mid_life("20001"), NO_TEMPERATURE});
    QTest::newRow("negative hours beyond 64 bits")
        << hours_row("-99999999999999999999999") << lines({young("-99999999999999999999999"), NO_TEMPERATURE});
    QTest::newRow("hours with plus sign") << hours_row("+20001") << lines({mid_life("20001"), NO_TEMPERATURE});

    // Temperature: the first line naming it that holds a digit ends the search.
    QTest::newRow("raw column with min and max") << temperature_row("36 (Min/Max 20/41)")
                                                 << temperature("36", NORMAL);
    QTest::newRow("raw column ends the line") << temperature_row("35") << temperature("35", COOL);
    QTest::newRow("raw column with trailing blanks") << temperature_row("46  \t") << temperature("46", WARM);
    QTest::newRow("raw column 95 is not limited to 80") << temperature_row("95") << temperature("95", TOO_HIGH);
    QTest::newRow("raw column of any size")
        << temperature_row("000123456789012345678901234567890 (Min/Max 1/2)")
        << temperature("123456789012345678901234567890", TOO_HIGH);
    QTest::newRow("first raw column on the line")
        << QStringLiteral("Temperature -  30 (x) - 50\n") << temperature("30", COOL);
    QTest::newRow("value not ending the column falls back to 0..80")
        << QStringLiteral("Temperature_Celsius  -  95x 30\n") << temperature("30", COOL);
    QTest::newRow("hyphen without blank is no column")
        << temperature_row("-11 (Min/Max -11/44)") << temperature("44", NORMAL);
    QTest::newRow("bare number") << QStringLiteral("Temperature: 41 Celsius\n") << temperature("41", NORMAL);
    QTest::newRow("any letter case") << QStringLiteral("CURRENT TEMPERATURE: 30 C\n") << temperature("30", COOL);
    QTest::newRow("sensor number is not the value")
        << QStringLiteral("Temperature Sensor 1:               52 Celsius\n") << temperature("52", WARM);
    QTest::newRow("leading zeros in a bare number")
        << QStringLiteral("Temperature: 0045 C\n") << temperature("45", NORMAL);
    QTest::newRow("line without digit is passed over")
        << QStringLiteral("Temperature: n/a\nCurrent Temperature: 61 C\n") << temperature("61", TOO_HIGH);
    QTest::newRow("line with digit but no value ends the search")
        << QStringLiteral("Drive Trip Temperature:        85 C\nCurrent Drive Temperature:     34 C\n")
        << NO_TEMPERATURE;
    QTest::newRow("other-script digits are no digits")
        << QString::fromUtf16(u"Temperature: \u0664\u0665 C\nTemperature: 40 C\n") << temperature("40", NORMAL);
    QTest::newRow("35 is cool") << temperature_row("35") << temperature("35", COOL);
    QTest::newRow("36 is normal") << temperature_row("36") << temperature("36", NORMAL);
    QTest::newRow("45 is normal") << temperature_row("45") << temperature("45", NORMAL);
    QTest::newRow("46 is warm") << temperature_row("46") << temperature("46", WARM);
    QTest::newRow("55 is warm") << temperature_row("55") << temperature("55", WARM);
    QTest::newRow("56 is high") << temperature_row("56") << temperature("56", HIGH);
    QTest::newRow("60 is high") << temperature_row("60") << temperature("60", HIGH);
    QTest::newRow("61 is too high") << temperature_row("61") << temperature("61", TOO_HIGH);
    QTest::newRow("0 is cool") << QStringLiteral("Temperature: 0\n") << temperature("0", COOL);
    QTest::newRow("80 is the last bare value") << QStringLiteral("Temperature: 80 C\n")
                                               << temperature("80", TOO_HIGH);
    QTest::newRow("81 is no bare value") << QStringLiteral("Temperature: 81 C\n") << NO_TEMPERATURE;

    // Overall health, over the whole text.
    QTest::newRow("WHEN_FAILED heading without PASSED")
        << QStringLiteral("ID# ATTRIBUTE_NAME          FLAG     VALUE WORST THRESH TYPE      UPDATED  WHEN_FAILED RAW_VALUE\n")
        << lines({NO_TEMPERATURE, FAILED});
    QTest::newRow("PASSED and FAILED") << QStringLiteral("result: FAILED\nresult: PASSED\n")
                                       << lines({NO_TEMPERATURE, PASSED});
    QTest::newRow("PASSED needs the blank before it") << QStringLiteral("result:PASSED\n") << NO_TEMPERATURE;
    QTest::newRow("passed in lower case") << QStringLiteral("result: passed\n") << NO_TEMPERATURE;
    QTest::newRow("PASSED after a tab is not after a blank") << QStringLiteral("result:\tPASSED\n")
                                                             << NO_TEMPERATURE;
    QTest::newRow("SAS health line") << QStringLiteral("SMART Health Status: OK\n") << NO_TEMPERATURE;
}

void TestReportSummary::rules()
{
    QFETCH(QString, report);
    QFETCH(QString, summary);
    QCOMPARE(interpret_smart_summary(report), summary);
}

// Worked out by hand from each report's lines (see tests/fixtures/NOTES.md).
void TestReportSummary::real_reports_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("summary");

    QTest::newRow("ATA drive past 30000 hours") << "report-ata-hdd-passed-over-30000h.txt"
        << lines({MEDIA_EXCELLENT, beyond_design_life("33730"), temperature("47", WARM), PASSED});
    QTest::newRow("ATA drive with reallocated sectors") << "report-ata-hdd-reallocated.txt"
        << lines({MEDIA_REALLOCATED, reallocated("1156"), beyond_design_life("40033"), temperature("25", COOL),
                  PASSED});
    QTest::newRow("ATA drive failing its health check") << "report-ata-hdd-health-failed.txt"
        << lines({MEDIA_REALLOCATED, reallocated("662"), young("14516"), temperature("35", COOL), FAILED});
    QTest::newRow("ATA drive in mid-life") << "report-ata-hdd-mid-life.txt"
        << lines({MEDIA_EXCELLENT, mid_life("21184"), temperature("36", NORMAL), PASSED});
    QTest::newRow("WHEN_FAILED layout, passing") << "report-ata-hdd-when-failed-column-passed.txt"
        << lines({MEDIA_EXCELLENT, beyond_design_life("41151"), temperature("35", COOL), PASSED});
    QTest::newRow("WHEN_FAILED layout, failing") << "report-ata-hdd-when-failed-column-failed.txt"
        << lines({MEDIA_EXCELLENT, young("57"), temperature("30", COOL), FAILED});
    QTest::newRow("NVMe drive") << "report-nvme.txt" << lines({temperature("43", NORMAL), PASSED});
    QTest::newRow("NVMe drive without a temperature reading") << "report-nvme-temperature-dash.txt"
        << lines({temperature("0", COOL), PASSED});
    QTest::newRow("SAS drive") << "report-sas.txt" << temperature("34", COOL);
    QTest::newRow("SSD with raw temperature 128") << "report-ssd-raw-temperature-over-80.txt"
        << lines({temperature("128", TOO_HIGH), PASSED});
    QTest::newRow("SSD with negative raw temperature") << "report-ssd-negative-raw-temperature.txt"
        << lines({beyond_design_life("65932"), temperature("44", NORMAL), PASSED});
    QTest::newRow("SSD with Past in the failure column") << "report-ssd-past-column-temperature.txt"
        << lines({young("3397"), temperature("36", NORMAL), PASSED});
    QTest::newRow("SSD with NOW in the failure column") << "report-ssd-now-column-temperature.txt"
        << lines({young("10353"), temperature("74", TOO_HIGH), PASSED});
    QTest::newRow("SSD without temperature") << "report-ssd-no-temperature.txt"
        << lines({beyond_design_life("56491"), NO_TEMPERATURE, PASSED});
}

void TestReportSummary::real_reports()
{
    QFETCH(QString, file);
    QFETCH(QString, summary);
    QCOMPARE(interpret_smart_summary(fixture_text(file)), summary);
}

void TestReportSummary::line_breaks_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("summary");

    const QString report = fixture_text("report-ata-hdd-reallocated.txt");
    const QString summary = interpret_smart_summary(report);
    QTest::newRow("CR LF") << QString(report).replace(u'\n', QStringLiteral("\r\n")) << summary;
    QTest::newRow("CR") << QString(report).replace(u'\n', u'\r') << summary;
    QTest::newRow("no final line break") << report.trimmed() << summary;

    // A carriage return ends a line: the first temperature line holds 95
    // only, and the hours line ends in 100.
    QTest::newRow("lone CR splits lines")
        << QStringLiteral("Temperature: 95\rCurrent: 40\r  9 Power_On_Hours  -  100\rjunk")
        << lines({young("100"), NO_TEMPERATURE});
}

void TestReportSummary::line_breaks()
{
    QFETCH(QString, report);
    QFETCH(QString, summary);
    QCOMPARE(interpret_smart_summary(report), summary);
}

// Built when its row runs, so only one large text is alive at a time.
void TestReportSummary::large_inputs_data()
{
    QTest::addColumn<MakeText>("make_report");
    QTest::addColumn<QString>("summary");

    constexpr qsizetype TEN_MIB = 10 * 1024 * 1024;
    const QString huge_number(TEN_MIB, u'7');

    QTest::newRow("10 MiB line full of Completed:")
        << MakeText([] { return QStringLiteral("Completed:").repeated(TEN_MIB / 10); }) << NO_TEMPERATURE;
    QTest::newRow("10 MiB of hyphens and blanks")
        << MakeText([] { return QStringLiteral("Temperature ") + QStringLiteral("- ").repeated(TEN_MIB / 2); })
        << NO_TEMPERATURE;
    QTest::newRow("10 MiB raw temperature")
        << MakeText([=] { return temperature_row(huge_number + QStringLiteral(" (Min/Max 1/2)")); })
        << temperature(huge_number, TOO_HIGH);
    QTest::newRow("10 MiB digit run that is no column")
        << MakeText([=] { return QStringLiteral("Temperature - ") + huge_number + QStringLiteral("x 33"); })
        << temperature("33", COOL);
    QTest::newRow("10 MiB power-on hours") << MakeText([=] { return hours_row(huge_number); })
                                           << lines({beyond_design_life(huge_number), NO_TEMPERATURE});

    // A report repeated to 64 MiB reads as the report itself: the first
    // reallocated and temperature lines, the last hours line, the same health.
    const QString report = fixture_text("report-ata-hdd-reallocated.txt");
    QTest::newRow("64 MiB report") << MakeText([=] { return report.repeated(64 * 1024 * 1024 / report.size() + 1); })
                                   << interpret_smart_summary(report);

    // Text that is no report at all: every byte value, read as Latin-1 and as
    // UTF-8 with its invalid sequences replaced.
    QTest::newRow("binary junk") << MakeText([] {
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        QStringDecoder utf8(QStringDecoder::Utf8);
        return QString::fromLatin1(bytes.repeated(1000)) + QString(utf8(bytes.repeated(1000)));
    }) << NO_TEMPERATURE;
    QTest::newRow("lone surrogates")
        << MakeText([] { return QString::fromUtf16(u"\xD800 Temperature \xDC00 - 4\xDBFF"); })
        << temperature("4", COOL);
}

void TestReportSummary::large_inputs()
{
    QFETCH(MakeText, make_report);
    QFETCH(QString, summary);
    QCOMPARE(interpret_smart_summary(make_report()), summary);
}

QTEST_GUILESS_MAIN(TestReportSummary)
#include "tst_report_summary.moc"
