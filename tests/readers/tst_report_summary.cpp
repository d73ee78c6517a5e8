/*
 * Checks how text from smartctl becomes the plain-English drive summary, from single crafted lines
 * up to stored reports and texts of many MiB. The helpers at the top build both sides of a
 * comparison: some lay out input rows as smartctl prints them, others spell out the sentence
 * expected back. A slot ending in _data fills a table of inputs and results, and Qt Test runs its
 * partner slot once per row. Some partners compare the joined text of interpret_smart_summary;
 * others compare the lines of smart_summary_lines with their styles written in front. Answers that
 * come instead of a smartctl report go through not_run_line and summary_block.
 */
#include "readers/not_run_line.h"
#include "readers/report_block.h"
#include "readers/report_summary.h"

#include "support/fake_tools.h"

#include <QStringDecoder>
#include <QTest>

#include <functional>

using namespace vellora;

using MakeText = std::function<QString()>;
// Makes the function type known to Qt's meta-type system, through which a test table stores a cell
// and QFETCH reads it back with its type checked. The macro specialises a template and so stands
// at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(MakeText)

namespace {

// The summary texts, written out with their code points: U+2013 en dash,
// U+00B0 degree sign.
const QString MEDIA_EXCELLENT = QString::fromUtf16(u"Media health is excellent \u2013 no bad sectors remapped.");
// Expected together with a reallocated() line, which follows directly and carries the count.
const QString MEDIA_REALLOCATED =
    QString::fromUtf16(u"Drive has reallocated sectors \u2013 monitor closely, risk is rising.");
// Takes the temperature's place when no value was found, even for empty input. The other topics
// leave their line out instead, so this sentence is the whole summary of a text that says nothing
// about the drive.
const QString NO_TEMPERATURE = QStringLiteral("Temperature data not found in SMART output.");
// Also expected for a SAS drive whose health status is OK, not just for the literal word PASSED.
const QString PASSED = QString::fromUtf16(u"SMART firmware check: PASSED \u2013 no internal warnings.");
const QString FAILED = QString::fromUtf16(u"SMART firmware check: FAILED \u2013 replace immediately.");

// The count is given as it should be shown: a plus sign and leading zeros are gone, a minus sign
// stays. Input "+8" and "008" both expect "8", input "-3" expects "-3".
QString reallocated(const QString &count)
{
    return QStringLiteral("Reallocated sectors detected: ") + count;
}

// Expected above 30000 hours: 30001 gives this sentence, 30000 still gives mid_life(). The hours
// are text, so a row can use numbers longer than any integer type holds.
QString beyond_design_life(const QString &hours)
{
    return QStringLiteral("Drive has %1 hours").arg(hours)
        + QString::fromUtf16(u" \u2013 beyond typical design life. Higher failure risk.");
}

// Expected from 20001 to 30000 hours, both included.
QString mid_life(const QString &hours)
{
    return QStringLiteral("Drive has %1 hours").arg(hours)
        + QString::fromUtf16(u" \u2013 mid-life, expect eventual wear.");
}

// Expected up to and including 20000 hours, and for negative values of any length.
QString young(const QString &hours)
{
    return QStringLiteral("Drive has %1 hours").arg(hours) + QString::fromUtf16(u" \u2013 relatively young, low wear.");
}

// The degrees are text for the same reason as the hours above. The comment has to be a
// null-terminated string, since fromUtf16 reads up to the terminator when it gets no length; the
// five constants below meet that.
QString temperature(const QString &celsius, const char16_t *comment)
{
    return QStringLiteral("Drive temperature: ") + celsius + QString::fromUtf16(u" \u00B0C \u2013 ")
        + QString::fromUtf16(comment);
}

// The bands fixed by the rows of rules_data: cool up to 35 and below zero, normal from 36 to 45,
// warm from 46 to 55, high from 56 to 60, too high from 61. So 45 reads as normal and 46 as warm.
const char16_t *const COOL = u"Excellent \u2013 drive running cool.";
const char16_t *const NORMAL = u"Temperature is within normal range.";
const char16_t *const WARM = u"Slightly warm but acceptable.";
const char16_t *const HIGH = u"High temperature \u2013 monitor closely.";
const char16_t *const TOO_HIGH = u"Too high \u2013 potential thermal risk.";

// Attribute rows in the layout smartctl -A prints.
QString reallocated_row(const QString &raw)
{
    // The hyphen before the raw value is the failure column of an attribute that has not failed.
    // The raw text goes in unchanged, so a row can put signs, zeros, blanks or a remark such as
    // "16 (Average 3)" there.
    return QStringLiteral("  5 Reallocated_Sector_Ct   PO--CK   100   100   010    -    ") + raw + u'\n';
}

QString hours_row(const QString &raw)
{
    return QStringLiteral("  9 Power_On_Hours          -O--CK   055   055   000    -    ") + raw + u'\n';
}

// A raw value with a minus sign gives two hyphens: "-11" yields "-    -11", the failure column
// first and then the sign. The row about a hyphen without blank depends on this.
QString temperature_row(const QString &raw)
{
    return QStringLiteral("194 Temperature_Celsius     -O---K   025   047   000    -    ") + raw + u'\n';
}

// Joins without a line break at the end, so the comparisons also fix that a summary does not end
// in one.
QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(u'\n');
}

// The lines after the four topics, as smartctl's NVMe health block and SAS
// pages print them.
QString critical_warning(const QString &value)
{
    return QStringLiteral("Critical Warning:                   ") + value + u'\n';
}

// The percent sign belongs to the value passed in, because a row without it expects no wear line.
// The two spare helpers below work the same way.
QString percentage_used(const QString &value)
{
    return QStringLiteral("Percentage Used:                    ") + value + u'\n';
}

QString spare(const QString &value)
{
    return QStringLiteral("Available Spare:                    ") + value + u'\n';
}

QString spare_threshold(const QString &value)
{
    return QStringLiteral("Available Spare Threshold:          ") + value + u'\n';
}

QString media_errors(const QString &value)
{
    return QStringLiteral("Media and Data Integrity Errors:    ") + value + u'\n';
}

// The two blanks after "Warning" are part of the label. A row below expects no line when there is
// just one, so the spacing must not be tidied.
QString warning_threshold(const QString &value)
{
    return QStringLiteral("Warning  Comp. Temp. Threshold:     ") + value + u'\n';
}

// Has no line break at the end, so that a row can append the verdict word and then the break.
const QString OVERALL_HEALTH = QStringLiteral("SMART overall-health self-assessment test result: ");

// A summary line with the style it names: "{fail} text", "{} text" for a
// line without style, the bare text for a line styled by its wording.
QString described(const SummaryLine &line)
{
    // Writing the style into the text lets one string comparison cover both. A line that goes from
    // an empty style to none changes from "{} Wear: ..." to "Wear: ..." and fails its row.
    return line.style ? u'{' + *line.style + QStringLiteral("} ") + line.text : line.text;
}

// Lists the lines in the order smart_summary_lines gives them. With only_styled set, lines without
// a style drop out, which removes the four topics, such as the sentence about missing temperature
// data, and leaves the condition lines.
QStringList described_lines(const QString &report, bool only_styled)
{
    QStringList out;
    for (const SummaryLine &line : smart_summary_lines(report)) {
        // Tests whether a style is present, not whether it has text, so lines with an empty style,
        // shown as "{} ...", stay in the list.
        if (line.style || !only_styled)
            out << described(line);
    }
    return out;
}

// The reasons are one text, separated by commas and ordered from the lowest warning bit to the
// highest.
QString warned(const QString &reasons)
{
    return QStringLiteral("{fail} Critical warning from the drive: ") + reasons
        + QString::fromUtf16(u" \u2013 back up your data now.");
}

// Expected below 80 percent and without emphasis; 79 is the last such value.
QString wear(const QString &percent)
{
    return QStringLiteral("{} Wear: %1 % of rated endurance used.").arg(percent);
}

// Expected from 80 to 99 percent, as a caution and not yet a failure.
QString wear_nearing_end(const QString &percent)
{
    return QStringLiteral("{caution} Wear: %1 % of rated endurance used").arg(percent)
        + QString::fromUtf16(u" \u2013 nearing the end of its rated life.");
}

// Expected from 100 percent on. The figure is not capped, so 112 or 255 is shown as such.
QString wear_past_end(const QString &percent)
{
    return QStringLiteral("{fail} Wear: %1 % of rated endurance used").arg(percent)
        + QString::fromUtf16(u" \u2013 past its rated life, plan a replacement.");
}

// Expected when the spare left is equal to the limit or below it: 10 left with a limit of 10
// already belongs here.
QString spare_at_limit(const QString &left, const QString &limit)
{
    return QStringLiteral("{fail} Spare blocks: %1 % left").arg(left)
        + QString::fromUtf16(u" \u2013 at or below the drive's limit of ") + limit
        + QStringLiteral(" %, replace soon.");
}

// Expected when the spare left is above the limit, as with 11 left and a limit of 10. The
// two-argument form of arg fills both places in one pass.
QString spare_above_limit(const QString &left, const QString &limit)
{
    return QStringLiteral("{} Spare blocks: %1 % left (drive's limit: %2 %).").arg(left, limit);
}

// A count of zero gets a sentence of its own here, unlike the ATA counters below, where zero gives
// no line.
const QString NO_MEDIA_ERRORS = QStringLiteral("{} No media errors recorded.");

// The count is expected without its thousands separators: input "1,234" is shown as "1234".
QString media_error_count(const QString &count)
{
    return QStringLiteral("{fail} Media errors: ") + count
        + QString::fromUtf16(u" \u2013 the drive could not read back some stored data.");
}

QString below_limit(const QString &limit)
{
    return QStringLiteral("{} Below the drive's own warning limit of ") + limit + QString::fromUtf16(u" \u00B0C.");
}

// A temperature equal to the limit counts as reached: 84 degrees against a limit of 84 expects
// this line, 83 expects below_limit().
QString at_limit(const QString &limit)
{
    return QStringLiteral("{fail} At or above the drive's own warning limit of ") + limit
        + QString::fromUtf16(u" \u00B0C \u2013 cool the drive down.");
}

QString pending(const QString &count)
{
    return QStringLiteral("{fail} Sectors waiting to be remapped: ") + count
        + QString::fromUtf16(u" \u2013 the drive could not read them; back up your data now.");
}

QString offline(const QString &count)
{
    return QStringLiteral("{fail} Sectors the drive's own scan could not read: %1.").arg(count);
}

QString uncorrected(const QString &count)
{
    return QStringLiteral("{fail} Read errors the drive could not correct: %1.").arg(count);
}

// A caution, where the three sector and read error lines above are failures, since the text puts
// the blame on the connection.
QString cable(const QString &count)
{
    return QStringLiteral("{caution} Cable or connection errors: ") + count
        + QString::fromUtf16(u" \u2013 check the data cable; the drive itself may be fine.");
}

// The amount includes one decimal and its unit, such as "4.1 GB" or "610.8 TB".
QString written_so_far(const QString &amount)
{
    return QStringLiteral("{} Written so far: %1.").arg(amount);
}

// An attribute row in the brief layout, and in the older one with its
// WHEN_FAILED column.
QString attribute_row(const QString &id, const QString &name, const QString &value, const QString &raw)
{
    // The value fills both the VALUE and the WORST column, because arg replaces every "%3". Names
    // are padded to 23 characters and longer ones are not cut. For ID 177 with value "097" and raw
    // "50", wear is worked out from the 097, while the error counters read the raw column.
    return QStringLiteral("%1 %2 -O--CK   %3   %3   000    -    %4\n").arg(id, name.leftJustified(23), value, raw);
}

QString old_attribute_row(const QString &id, const QString &name, const QString &raw)
{
    return QStringLiteral("%1 %2 0x0032   100   100   000    Old_age   Always       -       %3\n")
        .arg(id, name.leftJustified(23), raw);
}

// Marks the report as that of a solid state drive. The SATA wear rows need it: the same statistic
// under a rotation rate of 7200 rpm expects no wear line.
const QString SSD_ROTATION = QStringLiteral("Rotation Rate:    Solid State Device\n");

// One line of the device statistics log, with the value set to the right in its 14-character
// column. The flags are a parameter because rows vary them to show that "---" and "N--+" do not
// keep a number from being read.
QString endurance_statistic(const QString &value, const QString &flags = QStringLiteral("N--"))
{
    return QStringLiteral("0x07  0x008  1  %1  %2  Percentage Used Endurance Indicator\n")
        .arg(value.rightJustified(14), flags);
}

// Counts logical sectors, so it turns into bytes just with a sector size line from the same
// report.
QString sectors_written(const QString &value)
{
    return QStringLiteral("0x01  0x018  6  %1  ---  Logical Sectors Written\n").arg(value.rightJustified(14));
}

// The value may carry smartctl's own bracketed amount after the number. One NVMe data unit stands
// for 1000 blocks of 512 bytes, that is 512,000 bytes, and the worked figures in written_data rest
// on that.
QString data_units_written(const QString &value)
{
    return QStringLiteral("Data Units Written:                 ") + value + u'\n';
}

QString fixture_text(const QString &name)
{
    return QString::fromUtf8(test::fixture(QStringLiteral("smartctl/") + name));
}

} // namespace

// Qt Test pairs the slots by name: before a slot runs, the one with the same name plus _data fills
// its table. Rename both together, or QFETCH finds no data. They have to stay private slots, since
// that is how the test runner finds them through the meta-object.
class TestReportSummary : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void drive_condition_lines_data();
    void drive_condition_lines();
    void ata_counter_lines_data();
    void ata_counter_lines();
    void ssd_wear_data();
    void ssd_wear();
    void written_data();
    void written();
    void not_run_data();
    void not_run();
    void real_reports_data();
    void real_reports();
    void line_breaks_data();
    void line_breaks();
    void large_inputs_data();
    void large_inputs();
};

// Covers the four topics of the joined summary: remapped sectors, hours, temperature and health.
// Most crafted reports hold one topic, so the sentence about missing temperature data turns up in
// many expected texts simply because the row has no temperature line.
void TestReportSummary::rules_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("summary");

    // interpret_smart_summary is expected to treat the runner's message like any text without
    // drive data. Turning that message into advice is the work of not_run_line, tested further
    // down.
    QTest::newRow("runner without password") << QString::fromUtf16(u"\u26A0 No sudo password set.") << NO_TEMPERATURE;
    QTest::newRow("empty") << QString() << NO_TEMPERATURE;
    QTest::newRow("USB bridge smartctl cannot read")
        << QStringLiteral("/dev/sdb: Unknown USB bridge [0x152d:0x0578 (0x209)]\n"
                          "Please specify device type with the -d option.\n")
        << NO_TEMPERATURE;
    // The report begins with the verdict, yet the expected text ends with it. The order of the
    // topics is therefore fixed and does not follow the report. 30500 is above 30000 hours, and 36
    // is the first normal temperature.
    QTest::newRow("healthy old drive, four lines in order")
        << QStringLiteral("SMART overall-health self-assessment test result: PASSED\n") + reallocated_row("0")
            + hours_row("30500") + temperature_row("36 (Min/Max 20/41)")
        << lines({MEDIA_EXCELLENT, beyond_design_life("30500"), temperature("36", NORMAL), PASSED});

    // Remapped sectors: the first Reallocated_Sector_Ct line alone decides.
    QTest::newRow("reallocated 8") << reallocated_row("8")
                                   << lines({MEDIA_REALLOCATED, reallocated("8"), NO_TEMPERATURE});
    // The first line names the attribute, but its raw column goes on after the 16 and is no plain
    // number. That line still settles the topic, so the readable 8 below it is not used and no
    // media line appears.
    QTest::newRow("second reallocated line never read")
        << reallocated_row("16 (Average 3)") + reallocated_row("8") << NO_TEMPERATURE;
    QTest::newRow("reallocated with plus sign")
        << reallocated_row("+8") << lines({MEDIA_REALLOCATED, reallocated("8"), NO_TEMPERATURE});
    QTest::newRow("reallocated with leading zeros")
        << reallocated_row("008") << lines({MEDIA_REALLOCATED, reallocated("8"), NO_TEMPERATURE});
    // The sign of a zero is dropped before the test for zero; otherwise "-0" would be reported as
    // remapped sectors.
    QTest::newRow("minus zero is zero") << reallocated_row("-0") << lines({MEDIA_EXCELLENT, NO_TEMPERATURE});
    // Whatever is not zero counts as remapped, negative numbers included.
    QTest::newRow("negative count") << reallocated_row("-3")
                                    << lines({MEDIA_REALLOCATED, reallocated("-3"), NO_TEMPERATURE});
    QTest::newRow("name in another letter case") << QStringLiteral("reallocated_sector_ct 8\n") << NO_TEMPERATURE;
    QTest::newRow("sign alone") << reallocated_row("-") << NO_TEMPERATURE;
    // The Arabic-Indic eight and the full-width 30001 are digits to Unicode-aware tests such as
    // QChar::isDigit. The parser has to accept ASCII digits alone, or these would become 8 sectors
    // and 30001 hours.
    QTest::newRow("digits of another script") << reallocated_row(QString::fromUtf16(u"\u0668"))
            + hours_row(QString::fromUtf16(u"\uFF13\uFF10\uFF10\uFF10\uFF11"))
                                              << NO_TEMPERATURE;
    // QChar::isSpace counts U+00A0 as white space, so a parser built on it would read an 8 here.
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
    // The opposite of the sector rule: 100 is overruled by the later 35000, while the third line
    // holds no plain number and is passed over instead of ending the search or clearing the value.
    QTest::newRow("last parsable hours line wins") << hours_row("100") + hours_row("35000")
            + hours_row("81386h+02m+59.670s") << lines({beyond_design_life("35000"), NO_TEMPERATURE});
    QTest::newRow("hours and minutes only") << hours_row("81386h+02m+59.670s") << NO_TEMPERATURE;
    // The number has 30 digits, where an unsigned 64-bit integer ends at 20. The comparison with
    // 20000 and 30000 and the output must therefore work on the digits themselves.
    QTest::newRow("hours beyond 64 bits")
        << hours_row("123456789012345678901234567890")
        << lines({beyond_design_life("123456789012345678901234567890"), NO_TEMPERATURE});
    // Long by its characters, yet just 20001 in value. A comparison by length must drop the zeros
    // first, or this would land beyond 30000.
    QTest::newRow("hours with zeros beyond 64 bits")
        << hours_row("000000000000000000000000020001") << lines({mid_life("20001"), NO_TEMPERATURE});
    // The sign must be looked at before the length: 23 digits with a minus are less than 20000
    // hours.
    QTest::newRow("negative hours beyond 64 bits")
        << hours_row("-99999999999999999999999") << lines({young("-99999999999999999999999"), NO_TEMPERATURE});
    QTest::newRow("hours with plus sign") << hours_row("+20001") << lines({mid_life("20001"), NO_TEMPERATURE});

    // Temperature: the first line naming it that holds a digit ends the search.
    QTest::newRow("raw column with min and max") << temperature_row("36 (Min/Max 20/41)") << temperature("36", NORMAL);
    QTest::newRow("raw column ends the line") << temperature_row("35") << temperature("35", COOL);
    QTest::newRow("raw column with trailing blanks") << temperature_row("46  \t") << temperature("46", WARM);
    // The bound of 80 belongs to the search for a bare number. A value that stands in the raw
    // column is taken as it is, so 95 is reported instead of being ignored.
    QTest::newRow("raw column 95 is not limited to 80") << temperature_row("95") << temperature("95", TOO_HIGH);
    QTest::newRow("raw column of any size") << temperature_row("000123456789012345678901234567890 (Min/Max 1/2)")
                                            << temperature("123456789012345678901234567890", TOO_HIGH);
    // Two hyphens are followed by a number; the first one, with 30, is used and the 50 is not.
    QTest::newRow("first raw column on the line")
        << QStringLiteral("Temperature -  30 (x) - 50\n") << temperature("30", COOL);
    // The digits after the hyphen run into a letter, so the column gives no value. The search then
    // falls back to a bare number from 0 to 80, which passes over 95 and finds 30.
    QTest::newRow("value not ending the column falls back to 0..80")
        << QStringLiteral("Temperature_Celsius  -  95x 30\n") << temperature("30", COOL);
    // The line contains "-    -11 (Min/Max -11/44)". The column's hyphen is followed by another
    // hyphen instead of a digit, and the one before 11 has no blank after it, so neither opens a
    // raw value. The fallback ends at 44.
    QTest::newRow("hyphen without blank is no column")
        << temperature_row("-11 (Min/Max -11/44)") << temperature("44", NORMAL);
    QTest::newRow("bare number") << QStringLiteral("Temperature: 41 Celsius\n") << temperature("41", NORMAL);
    QTest::newRow("any letter case") << QStringLiteral("CURRENT TEMPERATURE: 30 C\n") << temperature("30", COOL);
    // The 1 belongs to the sensor's name. The degrees with their unit at the end of the line come
    // before a search for bare numbers.
    QTest::newRow("sensor number is not the value")
        << QStringLiteral("Temperature Sensor 1:               52 Celsius\n") << temperature("52", WARM);
    QTest::newRow("leading zeros in a bare number")
        << QStringLiteral("Temperature: 0045 C\n") << temperature("45", NORMAL);
    QTest::newRow("line without digit is passed over")
        << QStringLiteral("Temperature: n/a\nCurrent Temperature: 61 C\n") << temperature("61", TOO_HIGH);
    // The first line holds a digit, so the search stops there although 95 is above 80 and
    // "degrees" is not an accepted unit. The 34 on the next line is not used.
    QTest::newRow("line with digit but no value ends the search")
        << QStringLiteral("Temperature: 95 degrees\nCurrent Drive Temperature:     34 C\n") << NO_TEMPERATURE;
    // The first line counts as one without a digit and is passed over, as "n/a" is above, which
    // leaves 40 from the second line.
    QTest::newRow("other-script digits are no digits")
        << QString::fromUtf16(u"Temperature: \u0664\u0665 C\nTemperature: 40 C\n") << temperature("40", NORMAL);
    // From here on each bound is tested from both sides: 35 and 36, 45 and 46, 55 and 56, 60 and
    // 61. Moving any of them by one breaks a row.
    QTest::newRow("35 is cool") << temperature_row("35") << temperature("35", COOL);
    QTest::newRow("36 is normal") << temperature_row("36") << temperature("36", NORMAL);
    QTest::newRow("45 is normal") << temperature_row("45") << temperature("45", NORMAL);
    QTest::newRow("46 is warm") << temperature_row("46") << temperature("46", WARM);
    QTest::newRow("55 is warm") << temperature_row("55") << temperature("55", WARM);
    QTest::newRow("56 is high") << temperature_row("56") << temperature("56", HIGH);
    QTest::newRow("60 is high") << temperature_row("60") << temperature("60", HIGH);
    QTest::newRow("61 is too high") << temperature_row("61") << temperature("61", TOO_HIGH);
    QTest::newRow("0 is cool") << QStringLiteral("Temperature: 0\n") << temperature("0", COOL);
    // Both ends of the bare range are included: 0 and 80 are read, while 81 leaves the line
    // without a value.
    QTest::newRow("80 is the last bare value") << QStringLiteral("Temperature: 80\n") << temperature("80", TOO_HIGH);
    QTest::newRow("81 is no bare value") << QStringLiteral("Temperature: 81\n") << NO_TEMPERATURE;

    // Past its threshold, an attribute's WHEN_FAILED value stands where the hyphen did.
    QTest::newRow("Past before the raw value")
        << QStringLiteral("190 Airflow_Temperature_Cel -O---K   072   041   045    Past 28 (6 31 35 23 0)\n")
        << temperature("28", COOL);
    QTest::newRow("In_the_past before the raw value")
        << QStringLiteral("190 Airflow_Temperature_Cel 0x0022   055   042   045    Old_age   Always   "
                          "In_the_past 45 (0 120 46 45)\n")
        << temperature("45", NORMAL);
    // 90 lies above the bare range, so this passes just when FAILING_NOW is recognised as the
    // failure column and the number after it is taken as a raw value.
    QTest::newRow("FAILING_NOW before a raw value of any size")
        << QStringLiteral("194 Temperature_Celsius     0x0002   000   000   000    Old_age   Always   FAILING_NOW 90\n")
        << temperature("90", TOO_HIGH);
    QTest::newRow("NOW before the raw value")
        << QStringLiteral("194 Temperature_Celsius     -O---K   040   026   050    NOW  60 (Min/Max 32/74)\n")
        << temperature("60", HIGH);
    // With a lower-case "past" there is no raw column, and the result is 0, the last number of the
    // remark, instead of 28. The row with "Past" and the same numbers shows the difference.
    QTest::newRow("past in lower case is no column")
        << QStringLiteral("190 Airflow_Temperature_Cel -O---K   072   041   045    past 28 (6 31 35 23 0)\n")
        << temperature("0", COOL);

    // A line that ends in the degrees and their unit gives them at any size.
    QTest::newRow("hot NVMe drive") << QStringLiteral("Temperature:                        84 Celsius\n")
                                    << temperature("84", TOO_HIGH);
    QTest::newRow("hot SAS drive") << QStringLiteral("Current Drive Temperature:     85 C \t\n")
                                   << temperature("85", TOO_HIGH);
    QTest::newRow("degrees beyond 64 bits") << QStringLiteral("Temperature: 123456789012345678901234567890 Celsius\n")
                                            << temperature("123456789012345678901234567890", TOO_HIGH);
    QTest::newRow("below zero") << QStringLiteral("Temperature:                        -5 Celsius\n")
                                << temperature("-5", COOL);
    QTest::newRow("below zero, SAS") << QStringLiteral("Current Drive Temperature:     -3 C\n")
                                     << temperature("-3", COOL);
    QTest::newRow("below zero, bare") << QStringLiteral("Temperature: -5\n") << temperature("-5", COOL);
    QTest::newRow("minus zero") << QStringLiteral("Temperature: -0 Celsius\n") << temperature("0", COOL);
    // The dash follows a letter, so it is no sign and the result is 5. A dash after a blank, as in
    // "Temperature: -5", does give a negative value.
    QTest::newRow("a dash inside a word is no minus")
        << QStringLiteral("Temperature: sensor-5 Celsius\n") << temperature("5", COOL);
    // The unit needs a blank before it, and the bare search cannot help out because 84 is above
    // 80. A value such as 30 would hide this, as the fallback could find it.
    QTest::newRow("unit glued to the degrees") << QStringLiteral("Temperature: 84C\n") << NO_TEMPERATURE;
    QTest::newRow("unit in lower case") << QStringLiteral("Temperature: 84 celsius\n") << NO_TEMPERATURE;
    QTest::newRow("degrees glued to the label") << QStringLiteral("Temperature:84 C\n") << NO_TEMPERATURE;
    // Both ways of reading apply to this line; the raw column comes first, so 30 wins over the 99
    // before the unit.
    QTest::newRow("raw column before the unit")
        << QStringLiteral("Temperature - 30 (x) 99 C\n") << temperature("30", COOL);

    // Overall health, from smartctl's verdict lines only.
    QTest::newRow("WHEN_FAILED heading without verdict") << QStringLiteral(
        "ID# ATTRIBUTE_NAME          FLAG     VALUE WORST THRESH TYPE      UPDATED  WHEN_FAILED RAW_VALUE\n")
                                                         << NO_TEMPERATURE;
    QTest::newRow("verdict PASSED") << OVERALL_HEALTH + "PASSED\n" << lines({NO_TEMPERATURE, PASSED});
    QTest::newRow("verdict FAILED!") << OVERALL_HEALTH + "FAILED!\n" << lines({NO_TEMPERATURE, FAILED});
    QTest::newRow("indented verdict") << " \t" + OVERALL_HEALTH + "PASSED\n" << lines({NO_TEMPERATURE, PASSED});
    QTest::newRow("verdict without a word") << OVERALL_HEALTH + "UNKNOWN\n" << NO_TEMPERATURE;
    // The word PASSED in a model name must not stand in for the verdict, which is UNKNOWN here and
    // gives no health line.
    QTest::newRow("PASSED outside a verdict line") << QStringLiteral("Device Model:     TEST PASSED 1\n")
            + OVERALL_HEALTH + "UNKNOWN\n" << NO_TEMPERATURE;
    // The label has to begin its line. Blanks and tabs may come before it, as the indented row
    // shows, but no other text.
    QTest::newRow("verdict label inside a line") << "Note: " + OVERALL_HEALTH + "FAILED\n" << NO_TEMPERATURE;
    // Together with the next row this shows that a failure wins in either order, so neither the
    // first nor the last verdict line simply decides.
    QTest::newRow("FAILED wins over an earlier PASSED") << OVERALL_HEALTH + "PASSED\n" + OVERALL_HEALTH + "FAILED!\n"
                                                        << lines({NO_TEMPERATURE, FAILED});
    QTest::newRow("FAILED wins over a later PASSED") << OVERALL_HEALTH + "FAILED!\n" + OVERALL_HEALTH + "PASSED\n"
                                                     << lines({NO_TEMPERATURE, FAILED});
    QTest::newRow("SAS health OK") << QStringLiteral("SMART Health Status: OK\n") << lines({NO_TEMPERATURE, PASSED});
    QTest::newRow("SAS health OK among blanks")
        << QStringLiteral("SMART Health Status:   OK \t\n") << lines({NO_TEMPERATURE, PASSED});
    QTest::newRow("SAS failure prediction")
        << QStringLiteral("SMART Health Status: FAILURE PREDICTION THRESHOLD EXCEEDED [asc=5d, ascq=10]\n")
        << lines({NO_TEMPERATURE, FAILED});
    // Just the exact word OK means a pass. Other text after the label counts as a failure, so "ok"
    // expects FAILED; an empty status, two rows on, gives no health line.
    QTest::newRow("SAS health ok in lower case")
        << QStringLiteral("SMART Health Status: ok\n") << lines({NO_TEMPERATURE, FAILED});
    QTest::newRow("SAS health without status") << QStringLiteral("SMART Health Status:   \n") << NO_TEMPERATURE;
    QTest::newRow("SAS label in another letter case") << QStringLiteral("SMART health status: OK\n") << NO_TEMPERATURE;
    // The two kinds of verdict line are weighed together: a failure in one overrules a pass in the
    // other.
    QTest::newRow("SAS failure wins over a PASSED verdict")
        << OVERALL_HEALTH + "PASSED\nSMART Health Status: LOGICAL UNIT FAILURE PREDICTION\n"
        << lines({NO_TEMPERATURE, FAILED});

    // SAS drives count remapped blocks in their grown defect list.
    QTest::newRow("no grown defects") << QStringLiteral("Elements in grown defect list: 0\n")
                                      << lines({MEDIA_EXCELLENT, NO_TEMPERATURE});
    QTest::newRow("grown defects") << QStringLiteral("  Elements in grown defect list: 0012\n")
                                   << lines({MEDIA_REALLOCATED, reallocated("12"), NO_TEMPERATURE});
    QTest::newRow("grown defects beyond 64 bits")
        << QStringLiteral("Elements in grown defect list: 123456789012345678901234567890\n")
        << lines({MEDIA_REALLOCATED, reallocated("123456789012345678901234567890"), NO_TEMPERATURE});
    // Stricter than the attribute row, which accepts "+8": this list takes digits alone.
    QTest::newRow("grown defects not a plain number")
        << QStringLiteral("Elements in grown defect list: +3\n") << NO_TEMPERATURE;
    // The first line with the label settles the topic even though "n/a" cannot be read, so the 3
    // below it is not used.
    QTest::newRow("first grown defect line decides")
        << QStringLiteral("Elements in grown defect list: n/a\nElements in grown defect list: 3\n") << NO_TEMPERATURE;
    // The defect list is a substitute for a missing attribute, not for an unreadable one. With the
    // attribute's line present, the 3 is ignored.
    QTest::newRow("Reallocated_Sector_Ct line hides the grown defects")
        << reallocated_row("16 (Average 3)") + QStringLiteral("Elements in grown defect list: 3\n") << NO_TEMPERATURE;

    // NVMe and SAS hours, when no Power_On_Hours line gave a value.
    QTest::newRow("NVMe hours with separators")
        << QStringLiteral("Power On Hours:                     10,093\n") << lines({young("10093"), NO_TEMPERATURE});
    QTest::newRow("NVMe hours without separators")
        << QStringLiteral("Power On Hours: 30001\n") << lines({beyond_design_life("30001"), NO_TEMPERATURE});
    QTest::newRow("NVMe hours beyond 64 bits")
        << QStringLiteral("Power On Hours: 123,456,789,012,345,678,901,234\n")
        << lines({beyond_design_life("123456789012345678901234"), NO_TEMPERATURE});
    // Separators must form proper groups: one to three digits first, then exactly three in each
    // group. This row and the next two each break that in another place, and the number is then
    // refused instead of being joined into 1009, 10093 or 1000093.
    QTest::newRow("NVMe hours with a short group") << QStringLiteral("Power On Hours: 10,09\n") << NO_TEMPERATURE;
    QTest::newRow("NVMe hours with a long group") << QStringLiteral("Power On Hours: 1,0093\n") << NO_TEMPERATURE;
    QTest::newRow("NVMe hours with a long first group")
        << QStringLiteral("Power On Hours: 1000,093\n") << NO_TEMPERATURE;
    QTest::newRow("SAS hours and minutes") << QStringLiteral("Accumulated power on time, hours:minutes 16003:18\n")
                                           << lines({young("16003"), NO_TEMPERATURE});
    // The hours before the colon are used and the rest is dropped. The bracket repeats the same
    // span in minutes: 22332 times 60 plus 41 is 1339961.
    QTest::newRow("SAS hours and minutes, then all minutes")
        << QStringLiteral("Accumulated power on time, hours:minutes 22332:41 [1339961 minutes]\n")
        << lines({mid_life("22332"), NO_TEMPERATURE});
    // The bracket is optional, but when present it has to hold a number; otherwise the whole line
    // is refused, its hours included.
    QTest::newRow("SAS minutes that are not a number")
        << QStringLiteral("Accumulated power on time, hours:minutes 22332:41 [many minutes]\n") << NO_TEMPERATURE;
    QTest::newRow("SAS hours without minutes")
        << QStringLiteral("Accumulated power on time, hours:minutes 16003\n") << NO_TEMPERATURE;
    // The attribute row wins by its kind and not by its place: the NVMe line comes later and says
    // 35,000, yet 100 is expected.
    QTest::newRow("Power_On_Hours row comes first")
        << hours_row("100") + QStringLiteral("Power On Hours: 35,000\n") << lines({young("100"), NO_TEMPERATURE});
    // The NVMe and SAS labels share one rule: the last readable line wins whichever label it has.
    // 35000 replaces 100, and the final "n/a" does not undo it.
    QTest::newRow("last NVMe or SAS line wins")
        << QStringLiteral("Power On Hours: 100\nAccumulated power on time, hours:minutes 35000:00\n"
                          "Power On Hours: n/a\n")
        << lines({beyond_design_life("35000"), NO_TEMPERATURE});
    QTest::newRow("last NVMe line wins over an earlier SAS line")
        << QStringLiteral("Accumulated power on time, hours:minutes 35000:00\nPower On Hours: 25,000\n")
        << lines({mid_life("25000"), NO_TEMPERATURE});
}

void TestReportSummary::rules()
{
    QFETCH(QString, report);
    QFETCH(QString, summary);
    // The whole text is compared, so a surplus line or another order fails the row as well. Styles
    // do not show in this text; the slots built on described_lines check them.
    QCOMPARE(interpret_smart_summary(report), summary);
}

// The lines after the four topics, with the styles they name.
void TestReportSummary::drive_condition_lines_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("styled_lines");

    // An empty list means that no styled line is expected; the sentence about the temperature may
    // still be there, because described_lines leaves it out. A warning value of zero gives no
    // reassuring line.
    QTest::newRow("no critical warning") << critical_warning("0x00") << QStringList();
    QTest::newRow("spare below its limit")
        << critical_warning("0x01") << QStringList{warned("spare space below its limit")};
    QTest::newRow("temperature out of limits")
        << critical_warning("0x02") << QStringList{warned("temperature outside its limits")};
    // 0x3f has the lowest six bits set, and the reasons appear from bit 0 up to bit 5.
    QTest::newRow("every known warning bit")
        << critical_warning("0x3f")
        << QStringList{warned("spare space below its limit, temperature outside its limits, reliability degraded, "
                              "switched to read-only, volatile memory backup failed, persistent memory read-only")};
    // 0xC4 is bit 2 plus bits 6 and 7. Bit 2 has a text of its own; the two others are gathered
    // into one mask, 0xc0, printed in lower case although the input was in upper case.
    QTest::newRow("known and unknown bits")
        << critical_warning("0xC4") << QStringList{warned("reliability degraded, unknown warning bits 0xc0")};
    QTest::newRow("unknown bit alone") << critical_warning("0x40") << QStringList{warned("unknown warning bits 0x40")};
    // The value needs two hexadecimal digits. "0x4" is refused, although as a number it would mean
    // reduced reliability.
    QTest::newRow("warning of one digit") << critical_warning("0x4") << QStringList();
    QTest::newRow("warning not hexadecimal") << critical_warning("0x0g") << QStringList();
    QTest::newRow("warning label in another letter case")
        << QStringLiteral("Critical warning: 0x04\n") << QStringList();
    // The first line says there is no warning and settles the matter, so the 0x04 after it has no
    // effect.
    QTest::newRow("first warning line decides") << critical_warning("0x00") + critical_warning("0x04") << QStringList();

    QTest::newRow("79 % used") << percentage_used("79%") << QStringList{wear("79")};
    QTest::newRow("80 % used") << percentage_used("80%") << QStringList{wear_nearing_end("80")};
    QTest::newRow("99 % used") << percentage_used("99%") << QStringList{wear_nearing_end("99")};
    QTest::newRow("100 % used") << percentage_used("100%") << QStringList{wear_past_end("100")};
    QTest::newRow("used beyond 64 bits") << percentage_used("000123456789012345678901234567890%")
                                         << QStringList{wear_past_end("123456789012345678901234567890")};
    QTest::newRow("SAS endurance used") << QStringLiteral("Percentage used endurance indicator: 85%\n")
                                        << QStringList{wear_nearing_end("85")};
    // The SAS and NVMe labels are one topic, and the first of them in the text counts: 5 percent,
    // not the later 95.
    QTest::newRow("first wear label decides") << QStringLiteral("Percentage used endurance indicator: 5%\n")
            + percentage_used("95%") << QStringList{wear("5")};
    QTest::newRow("used without percent sign") << percentage_used("12") << QStringList();

    QTest::newRow("spare at its limit") << spare("10%") + spare_threshold("10%")
                                        << QStringList{spare_at_limit("10", "10")};
    // The limit comes before the spare value here and after it in the row above, so both must be
    // collected before they are compared.
    QTest::newRow("spare above its limit")
        << spare_threshold("10%") + spare("11%") << QStringList{spare_above_limit("11", "10")};
    QTest::newRow("spare beyond 64 bits") << spare("000099999999999999999999%") + spare_threshold("10%")
                                          << QStringList{spare_above_limit("99999999999999999999", "10")};
    QTest::newRow("spare without limit") << spare("50%") << QStringList{"{} Spare blocks: 50 % left."};
    // A limit that cannot be read is treated like a missing one: the spare is still shown, without
    // a judgement.
    QTest::newRow("spare with an unreadable limit")
        << spare("50%") + spare_threshold("n/a") << QStringList{"{} Spare blocks: 50 % left."};
    QTest::newRow("limit without spare") << spare_threshold("10%") << QStringList();
    // No drive can keep less than nothing or more than all.
    QTest::newRow("limit of 0 %") << spare("50%") + spare_threshold("0%") << QStringList{"{} Spare blocks: 50 % left."};
    QTest::newRow("limit of 101 %") << spare("100%") + spare_threshold("101%")
                                    << QStringList{"{} Spare blocks: 100 % left."};
    // 100 is the highest limit accepted. With 100 percent left the two are equal, which counts as
    // at the limit; 101, one row up, is ignored.
    QTest::newRow("limit of 100 %") << spare("100%") + spare_threshold("100%")
                                    << QStringList{spare_at_limit("100", "100")};

    QTest::newRow("no media errors") << media_errors("0") << QStringList{NO_MEDIA_ERRORS};
    QTest::newRow("media errors with separators") << media_errors("1,234") << QStringList{media_error_count("1234")};
    QTest::newRow("media errors beyond 64 bits")
        << media_errors("123,456,789,012,345,678,901") << QStringList{media_error_count("123456789012345678901")};
    QTest::newRow("media errors badly grouped") << media_errors("12,34") << QStringList();

    // A template for several rows: arg returns a new string and leaves this one unchanged.
    const QString nvme_temperature = QStringLiteral("Temperature:                        %1 Celsius\n");
    QTest::newRow("below the NVMe limit")
        << nvme_temperature.arg(83) + warning_threshold("84 Celsius") << QStringList{below_limit("84")};
    // The limit stands before the temperature in this text, so the comparison cannot be made while
    // the lines are still being read.
    QTest::newRow("at the NVMe limit") << warning_threshold("84 Celsius") + nvme_temperature.arg(84)
                                       << QStringList{at_limit("84")};
    QTest::newRow("below the SAS trip temperature")
        << QStringLiteral("Current Drive Temperature:     34 C\nDrive Trip Temperature:        85 C\n")
        << QStringList{below_limit("85")};
    // A limit of 0 means no limit. Compared as a number, 30 degrees would be above it and raise an
    // alarm.
    QTest::newRow("limit of 0") << nvme_temperature.arg(30) + warning_threshold("0 Celsius") << QStringList();
    // This label needs the unit written as "Celsius", while the SAS trip temperature above is
    // accepted with "C".
    QTest::newRow("limit in another unit") << nvme_temperature.arg(30) + warning_threshold("84 C") << QStringList();
    QTest::newRow("limit label with one blank")
        << nvme_temperature.arg(30) + QStringLiteral("Warning Comp. Temp. Threshold: 84 Celsius\n") << QStringList();
    QTest::newRow("limit without a temperature") << warning_threshold("84 Celsius") << QStringList();

    // The input is shuffled on purpose; the output keeps its order of warning, wear, spare, media
    // errors and temperature limit. The values fall on the failing side where they can: 100
    // percent used, 5 left against a limit of 10, and 71 degrees against 70.
    QTest::newRow("all five, in their order")
        << warning_threshold("70 Celsius") + media_errors("0") + spare_threshold("10%") + spare("5%")
            + percentage_used("100%") + critical_warning("0x01") + nvme_temperature.arg(71)
        << QStringList{warned("spare space below its limit"), wear_past_end("100"), spare_at_limit("5", "10"),
                       NO_MEDIA_ERRORS, at_limit("70")};
}

void TestReportSummary::drive_condition_lines()
{
    QFETCH(QString, report);
    QFETCH(QStringList, styled_lines);
    // The four topics are filtered out, so rows with a temperature do not have to repeat its
    // sentence.
    QCOMPARE(described_lines(report, true), styled_lines);
}

// Pending, offline-uncorrectable, reported-uncorrectable sectors and
// connection errors, known by attribute number and name together.
void TestReportSummary::ata_counter_lines_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("styled_lines");

    // A zero count gives no line at all, so a drive without such errors adds nothing to the
    // summary.
    QTest::newRow("no pending sector") << attribute_row("197", "Current_Pending_Sector", "100", "0") << QStringList();
    QTest::newRow("one pending sector") << attribute_row("197", "Current_Pending_Sector", "100", "1")
                                        << QStringList{pending("1")};
    QTest::newRow("pending in the WHEN_FAILED layout")
        << old_attribute_row("197", "Current_Pending_Sector", "16") << QStringList{pending("16")};
    QTest::newRow("pending under another maker's name")
        << attribute_row("197", "Pending_Sector_Count", "100", "3") << QStringList{pending("3")};
    QTest::newRow("composite raw value") << attribute_row("197", "Current_Pending_Sector", "100", "0 (2 4)")
                                         << QStringList();
    QTest::newRow("a name smartctl marks bogus")
        << attribute_row("197", "Bogus_Current_Pend_Sect", "100", "65535") << QStringList();
    // Number and name have to match together. This row has the right name under 196 and the next
    // one the right number under a foreign name; neither may be counted.
    QTest::newRow("the name under another number")
        << attribute_row("196", "Current_Pending_Sector", "100", "5") << QStringList();
    QTest::newRow("the number under another name")
        << attribute_row("197", "Total_Unc_Read_Failures", "100", "5") << QStringList();
    QTest::newRow("pending beyond 64 bits")
        << attribute_row("197", "Current_Pending_Sector", "100", "123456789012345678901234")
        << QStringList{pending("123456789012345678901234")};
    QTest::newRow("offline uncorrectable")
        << attribute_row("198", "Offline_Uncorrectable", "100", "8") << QStringList{offline("8")};
    QTest::newRow("reported uncorrectable")
        << attribute_row("187", "Reported_Uncorrect", "100", "2") << QStringList{uncorrected("2")};
    QTest::newRow("uncorrectable under another maker's name")
        << attribute_row("187", "Uncorrectable_Error_Cnt", "100", "7") << QStringList{uncorrected("7")};
    // The normalised value is 200 and plays no part; the raw 39 is the count shown.
    QTest::newRow("connection errors") << attribute_row("199", "UDMA_CRC_Error_Count", "200", "39")
                                       << QStringList{cable("39")};
    QTest::newRow("no connection errors") << attribute_row("199", "CRC_Error_Count", "200", "0") << QStringList();
    // The rows are given in reverse, and the expected order is pending, offline, uncorrected,
    // cable.
    QTest::newRow("all four in their order") << attribute_row("199", "UDMA_CRC_Error_Count", "200", "1")
            + attribute_row("187", "Reported_Uncorrect", "100", "1")
            + attribute_row("198", "Offline_Uncorrectable", "100", "1")
            + attribute_row("197", "Current_Pending_Sector", "100", "1")
                                             << QStringList{pending("1"), offline("1"), uncorrected("1"), cable("1")};
    // The ATA counters come before the drive's own condition lines, even when the media errors
    // stand first in the report.
    QTest::newRow("before the drive's own condition lines")
        << media_errors("1") + attribute_row("197", "Current_Pending_Sector", "100", "2")
        << QStringList{pending("2"), media_error_count("1")};
}

void TestReportSummary::ata_counter_lines()
{
    QFETCH(QString, report);
    QFETCH(QStringList, styled_lines);
    QCOMPARE(described_lines(report, true), styled_lines);
}

// The wear of SATA SSDs: the device statistic first, else the life attribute.
void TestReportSummary::ssd_wear_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("styled_lines");

    QTest::newRow("statistic 79") << SSD_ROTATION + endurance_statistic("79") << QStringList{wear("79")};
    QTest::newRow("statistic 80") << SSD_ROTATION + endurance_statistic("80", "---")
                                  << QStringList{wear_nearing_end("80")};
    QTest::newRow("statistic 99") << SSD_ROTATION + endurance_statistic("99") << QStringList{wear_nearing_end("99")};
    QTest::newRow("statistic 100") << SSD_ROTATION + endurance_statistic("100") << QStringList{wear_past_end("100")};
    // The statistic can go past 100, and 112 is neither capped nor refused.
    QTest::newRow("statistic 112 shown as it is")
        << SSD_ROTATION + endurance_statistic("112") << QStringList{wear_past_end("112")};
    QTest::newRow("flags with a plus") << SSD_ROTATION + endurance_statistic("4", "N--+") << QStringList{wear("4")};
    QTest::newRow("statistic not valid") << SSD_ROTATION + endurance_statistic("-", "---") << QStringList();
    QTest::newRow("empty page") << SSD_ROTATION
            + QStringLiteral("0x07  =====  =               =  ===  == Solid State Device Statistics (empty) ==\n")
                                << QStringList();
    // For this statistic 255 counts as no value. The NVMe label differs: one of the stored NVMe
    // reports expects wear of 255 percent.
    QTest::newRow("255 is not trusted") << SSD_ROTATION + endurance_statistic("255") << QStringList();
    // Once the 255 is set aside, the attribute is used: its normalised value 097 is what remains,
    // so the wear is 100 - 97 = 3. The raw 50 plays no part.
    QTest::newRow("255, the drive's own attribute instead")
        << SSD_ROTATION + attribute_row("177", "Wear_Leveling_Count", "097", "50") + endurance_statistic("255")
        << QStringList{wear("3")};
    // The attribute comes first in the text and would give 100 - 10 = 90, but the statistic's 7 is
    // preferred.
    QTest::newRow("statistic before the attribute") << SSD_ROTATION + attribute_row("231", "SSD_Life_Left", "010", "0")
            + endurance_statistic("7") << QStringList{wear("7")};
    QTest::newRow("life left 98") << SSD_ROTATION + attribute_row("231", "SSD_Life_Left", "098", "0")
                                  << QStringList{wear("2")};
    // The remaining life is turned round before the bounds apply: 100 - 20 = 80, the first value
    // of the caution range.
    QTest::newRow("life left 20") << SSD_ROTATION + attribute_row("231", "SSD_Life_Left", "020", "0")
                                  << QStringList{wear_nearing_end("80")};
    QTest::newRow("life left 0") << SSD_ROTATION + attribute_row("231", "SSD_Life_Left", "000", "0")
                                 << QStringList{wear_past_end("100")};
    QTest::newRow("wear leveling in the WHEN_FAILED layout")
        << SSD_ROTATION
            + QStringLiteral(
                "177 Wear_Leveling_Count     0x0013   099   099   000    Pre-fail  Always       -       1\n")
        << QStringList{wear("1")};
    // Both rows qualify. The first gives 100 - 56 = 44 and decides; the second would give 4.
    QTest::newRow("first life attribute decides")
        << SSD_ROTATION + attribute_row("173", "Wear_Leveling_Count", "056", "1324")
            + attribute_row("231", "SSD_Life_Left", "096", "96")
        << QStringList{wear("44")};
    // A value above 100 cannot be a remaining percentage, as 100 - 120 would make the wear
    // negative, so no line appears.
    QTest::newRow("counting up from 100")
        << SSD_ROTATION + attribute_row("177", "Wear_Leveling_Count", "120", "5") << QStringList();
    // The number is passed with a leading blank to keep the three-character ID column. The name is
    // right, but an ID below 100 is not accepted for wear.
    QTest::newRow("life attribute below ID 100")
        << SSD_ROTATION + attribute_row(" 99", "Wear_Leveling_Count", "050", "5") << QStringList();
    QTest::newRow("hard disk with the statistic")
        << QStringLiteral("Rotation Rate:    7200 rpm\n") + endurance_statistic("50") << QStringList();
    // With both present there is one wear line, from the NVMe label, and the statistic's 50 adds
    // no second one.
    QTest::newRow("NVMe label decides") << SSD_ROTATION + percentage_used("9%") + endurance_statistic("50")
                                        << QStringList{wear("9")};
}

void TestReportSummary::ssd_wear()
{
    QFETCH(QString, report);
    QFETCH(QStringList, styled_lines);
    QCOMPARE(described_lines(report, true), styled_lines);
}

// How much was written, in decimal units with one decimal, halves up.
void TestReportSummary::written_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("styled_lines");

    // Two ways of naming the sector size: one figure for both kinds, or logical and physical
    // listed apart. The written amount depends on this line, so both have to be understood.
    const QString sector_512 = QStringLiteral("Sector Size:      512 bytes logical/physical\n");
    const QString sector_4k = QStringLiteral("Sector Sizes:     4096 bytes logical, 4096 bytes physical\n");
    // 17,545,398 units of 512,000 bytes are 8,983,243,776,000 bytes, which rounds to 9.0 TB. The
    // bracketed 8.98 TB is not copied.
    QTest::newRow("NVMe") << data_units_written("17,545,398 [8.98 TB]") << QStringList{written_so_far("9.0 TB")};
    QTest::newRow("NVMe, nothing written") << data_units_written("0") << QStringList();
    // 97 units are 49,664,000 bytes, about 0.05 GB, shown as 0.0 GB. The gigabyte is the smallest
    // unit used, and a small amount still gets its line, unlike a count of zero.
    QTest::newRow("NVMe below a gigabyte")
        << data_units_written("97 [49.6 MB]") << QStringList{written_so_far("0.0 GB")};
    // 1,953,124 units are 999,999,488,000 bytes. The unit is chosen by the rounded result, so this
    // appears as 1.0 TB and not as 1000.0 GB.
    QTest::newRow("just under 1 TB rounds up")
        << data_units_written("1,953,124 [999 GB]") << QStringList{written_so_far("1.0 TB")};
    QTest::newRow("ATA, 512-byte sectors")
        << sector_512 + sectors_written("1193046134084") << QStringList{written_so_far("610.8 TB")};
    // One million sectors of 4096 bytes are 4,096,000,000 bytes, or 4.1 GB. Assuming 512 bytes
    // would give 0.5 GB.
    QTest::newRow("ATA, 4096-byte logical sectors")
        << sector_4k + sectors_written("1000000") << QStringList{written_so_far("4.1 GB")};
    // 1,855,468,750 sectors of 512 bytes are exactly 950 GB, or 0.95 TB, which rounds up to 1.0
    // TB. One sector less, in the next row, stays below that half and is shown in gigabytes as
    // 950.0 GB.
    QTest::newRow("ATA, half a tenth rounds up")
        << sector_512 + sectors_written("1855468750") << QStringList{written_so_far("1.0 TB")};
    QTest::newRow("ATA, just under half a tenth")
        << sector_512 + sectors_written("1855468749") << QStringList{written_so_far("950.0 GB")};
    QTest::newRow("ATA without a sector size") << sectors_written("1000000") << QStringList();
    // The attribute is ignored although a sector size is there; counted as sectors it would give
    // 512.0 GB.
    QTest::newRow("never from attribute 241")
        << sector_512 + attribute_row("241", "Total_LBAs_Written", "100", "1000000000") << QStringList();
    // Multiplied by 512,000 this is about 5.1 times 10 to the 22nd bytes, more than 64 bits can
    // hold. The line is left out instead of showing a wrapped number.
    QTest::newRow("too large to count") << data_units_written("99,999,999,999,999,999") << QStringList();
}

void TestReportSummary::written()
{
    QFETCH(QString, report);
    QFETCH(QStringList, styled_lines);
    QCOMPARE(described_lines(report, true), styled_lines);
}

// Answers that come instead of smartctl's: the runner's own texts and what
// the real sudo 1.9.13 and env print.
void TestReportSummary::not_run_data()
{
    QTest::addColumn<QString>("answer");
    // An empty text in this column means that not_run_line is expected to return nothing, because
    // smartctl itself did answer.
    QTest::addColumn<QString>("line");

    QTest::newRow("no password") << QString::fromUtf16(u"\u26A0 No sudo password set.")
                                 << QString::fromUtf16(
                                        u"\u26A0 No password is saved. Type your sudo password above and press Save.");
    const QString refused =
        QString::fromUtf16(u"\u26A0 sudo did not accept the password. Type it again and press Save.");
    // The answer also says that no password was provided, yet the expected advice is about a
    // refused one, so the refusal has to be recognised first.
    QTest::newRow("sudo refuses the password")
        << QStringLiteral("[sudo] password for vtest: Sorry, try again.\n[sudo] password for vtest: \n"
                          "sudo: no password was provided\nsudo: 1 incorrect password attempt")
        << refused;
    QTest::newRow("sudo refuses, short form")
        << QStringLiteral("Sorry, try again.\nsudo: 1 incorrect password attempt") << refused;
    QTest::newRow("not in sudoers") << QStringLiteral("[sudo] password for vtest: vtest is not in the sudoers file.")
                                    << QString::fromUtf16(
                                           u"\u26A0 Your account may not use sudo, so the drive could not be read.");
    QTest::newRow("sudo -n needs a password") << QStringLiteral("sudo: a password is required")
                                              << QString::fromUtf16(u"\u26A0 sudo needs a password to read the drive.");
    QTest::newRow("time-out")
        << QStringLiteral("Root task timed out.")
        << QString::fromUtf16(u"\u26A0 smartctl did not answer in time; the drive may be busy. Try again later.");
    // sudo's prompt does not end its line, so the message of env follows on the same line. The
    // name is in curly quotes, U+2018 and U+2019, which a search for plain quotes would miss.
    QTest::newRow("smartctl missing")
        << QString::fromUtf16(u"[sudo] password for vtest: env: \u2018smartctl\u2019: No such file or directory")
        << QString::fromUtf16(u"\u26A0 smartctl is not installed; install the smartmontools package.");
    // Behind the prompt the first line is empty, so the text quoted is the next line that says
    // something.
    QTest::newRow("something else") << QStringLiteral("[sudo] password for vtest: \nsudo: unable to resolve host")
                                    << QString::fromUtf16(u"\u26A0 smartctl did not run: sudo: unable to resolve host");
    // An unknown answer is quoted up to 160 characters and then ends in an ellipsis, U+2026, so
    // 5000 characters cannot flood the view.
    QTest::newRow("a long line, cut") << QString(
        5000, u'x') << QString::fromUtf16(u"\u26A0 smartctl did not run: ") + QString(160, u'x') + QChar(0x2026);
    QTest::newRow("smartctl's own answer") << fixture_text("report-sas.txt") << QString();
    // smartctl's banner shows that the program ran. Its failure to open the device is its own
    // answer, so no line is expected here.
    QTest::newRow("smartctl cannot open the device")
        << QStringLiteral("smartctl 7.3 2022-02-28 r5338 [x86_64-linux-6.1.0] (local build)\n"
                          "Copyright (C) 2002-22, Bruce Allen, Christian Franke, www.smartmontools.org\n\n"
                          "Smartctl open device: /dev/sdz failed: No such device")
        << QString();
}

void TestReportSummary::not_run()
{
    QFETCH(QString, answer);
    QFETCH(QString, line);
    const auto found = not_run_line(answer);
    // A missing result is turned into an empty string so that one comparison serves both kinds of
    // row.
    QCOMPARE(found ? found->text : QString(), line);
    // The checks below read through the result and apply just to answers that smartctl did not
    // give.
    if (!found)
        return;
    QCOMPARE(found->style, std::optional(QStringLiteral("fail")));
    // The SMART view then holds that line alone under the heading.
    const QList<StyledLine> block = summary_block(true, answer);
    // A failed QCOMPARE leaves the slot, so checking the size first keeps the at() calls below
    // within the list.
    QCOMPARE(block.size(), 4);
    QCOMPARE(block.at(1).text, line);
    QCOMPARE(block.at(1).style, QStringLiteral("fail"));
    QCOMPARE(block.at(2).text, QString(40, u'-'));
}

// Worked out by hand from each report's lines (see tests/fixtures/NOTES.md).
void TestReportSummary::real_reports_data()
{
    // The file names are streamed in as plain literals. Qt Test stores a const char pointer as a
    // QString, which is why they fit this column.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("summary");

    QTest::newRow("ATA drive past 30000 hours")
        << "report-ata-hdd-passed-over-30000h.txt"
        << QStringList{MEDIA_EXCELLENT, beyond_design_life("33730"), temperature("47", WARM), PASSED};
    // The topics appear bare and the counters after them in their "{fail}" form. A PASSED verdict
    // does not hold back the lines about pending and offline sectors.
    QTest::newRow("ATA drive with reallocated sectors")
        << "report-ata-hdd-reallocated.txt"
        << QStringList{
               MEDIA_REALLOCATED, reallocated("1156"), beyond_design_life("40033"), temperature("25", COOL), PASSED,
               pending("8"),      offline("8")};
    QTest::newRow("ATA drive failing its health check")
        << "report-ata-hdd-health-failed.txt"
        << QStringList{MEDIA_REALLOCATED, reallocated("662"), young("14516"), temperature("35", COOL), FAILED,
                       pending("24847"),  offline("11")};
    QTest::newRow("ATA drive in mid-life")
        << "report-ata-hdd-mid-life.txt"
        << QStringList{MEDIA_EXCELLENT, mid_life("21184"), temperature("36", NORMAL), PASSED};
    QTest::newRow("WHEN_FAILED layout, passing")
        << "report-ata-hdd-when-failed-column-passed.txt"
        << QStringList{MEDIA_EXCELLENT, beyond_design_life("41151"), temperature("35", COOL), PASSED, cable("39")};
    QTest::newRow("WHEN_FAILED layout, failing")
        << "report-ata-hdd-when-failed-column-failed.txt"
        << QStringList{MEDIA_EXCELLENT, young("57"), temperature("30", COOL), FAILED};
    QTest::newRow("ATA drive with In_the_past temperature")
        << "report-ata-hdd-in-the-past-temperature.txt"
        << QStringList{MEDIA_REALLOCATED, reallocated("4095"), young("7898"), temperature("45", NORMAL), FAILED};
    QTest::newRow("ATA drive that overheated in the past")
        << "report-ata-hdd-past-temperature-with-zero-remark.txt"
        << QStringList{MEDIA_REALLOCATED,   reallocated("2047"), young("7043"), temperature("28", COOL), FAILED,
                       uncorrected("12153")};
    QTest::newRow("attribute table without verdict")
        << "report-attributes-without-verdict.txt"
        << QStringList{MEDIA_EXCELLENT, beyond_design_life("45081"), temperature("24", COOL)};
    QTest::newRow("NVMe drive")
        << "report-nvme.txt"
        << QStringList{young("1281"),   temperature("43", NORMAL), PASSED, wear("1"), spare_above_limit("100", "10"),
                       NO_MEDIA_ERRORS, written_so_far("9.0 TB")};
    // The drive's verdict is a pass, and yet two failing lines follow: 255 percent used, and 0
    // spare against a limit of 10. The condition lines are judged by their own figures and not by
    // the verdict.
    QTest::newRow("NVMe drive worn out, without spare")
        << "report-nvme-temperature-dash.txt"
        << QStringList{young("0"),           temperature("0", COOL),    PASSED,
                       wear_past_end("255"), spare_at_limit("0", "10"), NO_MEDIA_ERRORS};
    QTest::newRow("NVMe warning 0x04 with media errors") << "report-nvme-warning-reliability-media-errors.txt"
                                                         << QStringList{young("10348"),
                                                                        temperature("54", WARM),
                                                                        FAILED,
                                                                        warned("reliability degraded"),
                                                                        wear("0"),
                                                                        spare_above_limit("100", "10"),
                                                                        media_error_count("384"),
                                                                        written_so_far("3.1 TB")};
    QTest::newRow("NVMe warning 0x08, past its rated life")
        << "report-nvme-warning-read-only-worn-out.txt"
        << QStringList{
               mid_life("27428"),    temperature("23", COOL),        FAILED,          warned("switched to read-only"),
               wear_past_end("105"), spare_above_limit("100", "10"), NO_MEDIA_ERRORS, written_so_far("806.9 TB")};
    // 0x09 is bit 0 plus bit 3, hence two reasons. The warning says the spare is too low while the
    // figures say 100 against a limit of 10; both are passed on as reported, without settling the
    // contradiction.
    QTest::newRow("NVMe warning 0x09")
        << "report-nvme-warning-spare-and-read-only.txt"
        << QStringList{young("6038"),   temperature("38", NORMAL),
                       PASSED,          warned("spare space below its limit, switched to read-only"),
                       wear("16"),      spare_above_limit("100", "10"),
                       NO_MEDIA_ERRORS, written_so_far("31.9 TB")};
    QTest::newRow("SAS drive") << "report-sas.txt"
                               << QStringList{MEDIA_EXCELLENT, temperature("34", COOL), PASSED, below_limit("85")};
    QTest::newRow("SAS drive with hours and minutes")
        << "report-sas-hours-minutes.txt"
        << QStringList{MEDIA_EXCELLENT, young("16003"), temperature("37", NORMAL), PASSED, below_limit("63")};
    QTest::newRow("SATA SSD with its device statistics")
        << "report-ata-ssd-devstat.txt"
        << QStringList{MEDIA_EXCELLENT, beyond_design_life("43232"), temperature("25", COOL), PASSED,
                       wear("2"),       written_so_far("610.8 TB")};
    // There is no media or hours line: a topic without usable data leaves no gap or placeholder,
    // except for the temperature.
    QTest::newRow("SSD with raw temperature 128")
        << "report-ssd-raw-temperature-over-80.txt" << QStringList{temperature("128", TOO_HIGH), PASSED, wear("2")};
    QTest::newRow("SSD with negative raw temperature")
        << "report-ssd-negative-raw-temperature.txt"
        << QStringList{beyond_design_life("65932"), temperature("44", NORMAL), PASSED, pending("1")};
    QTest::newRow("SSD with Past in the failure column")
        << "report-ssd-past-column-temperature.txt" << QStringList{young("3397"), temperature("37", NORMAL), PASSED};
    QTest::newRow("SSD with NOW in the failure column")
        << "report-ssd-now-column-temperature.txt" << QStringList{young("10353"), temperature("60", HIGH), PASSED};
    QTest::newRow("SSD without temperature")
        << "report-ssd-no-temperature.txt" << QStringList{beyond_design_life("56491"), NO_TEMPERATURE, PASSED};
}

void TestReportSummary::real_reports()
{
    QFETCH(QString, file);
    QFETCH(QStringList, summary);
    // Passes false, so the topic lines are compared together with the styled ones, which fixes the
    // complete summary and its order for each stored report.
    QCOMPARE(described_lines(fixture_text(file), false), summary);
}

void TestReportSummary::line_breaks_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("summary");

    const QString report = fixture_text("report-ata-hdd-reallocated.txt");
    // The expected text comes from the same function, so these rows prove that the kind of line
    // break makes no difference, not that the content is right. The stored report itself is
    // checked in real_reports.
    const QString summary = interpret_smart_summary(report);
    // replace changes its string in place, so it works on a copy and leaves the report intact for
    // the rows that follow.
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
    // The cell holds a function instead of a text, and large_inputs calls it when the row is run.
    QTest::addColumn<MakeText>("make_report");
    QTest::addColumn<QString>("summary");

    constexpr qsizetype TEN_MIB = 10 * 1024 * 1024;
    // The lambdas that capture this take a copy, but QString shares its data until one side
    // changes it, so the digits are not duplicated by the capture.
    const QString huge_number(TEN_MIB, u'7');

    // The text is one line with thousands of near matches. Code that starts a fresh scan of the
    // rest at each of them would need quadratic time, which is what such sizes bring to light.
    QTest::newRow("10 MiB line full of Completed:")
        << MakeText([] { return QStringLiteral("Completed:").repeated(TEN_MIB / 10); }) << NO_TEMPERATURE;
    // Each hyphen with its blank looks like the start of a raw column, but no digit follows in the
    // whole line.
    QTest::newRow("10 MiB of hyphens and blanks")
        << MakeText([] { return QStringLiteral("Temperature ") + QStringLiteral("- ").repeated(TEN_MIB / 2); })
        << NO_TEMPERATURE;
    QTest::newRow("10 MiB raw temperature")
        << MakeText([=] { return temperature_row(huge_number + QStringLiteral(" (Min/Max 1/2)")); })
        << temperature(huge_number, TOO_HIGH);
    // The x after the digits rules out the raw column, and the huge number is no bare value
    // either, so the search has to get past it to reach 33.
    QTest::newRow("10 MiB digit run that is no column")
        << MakeText([=] { return QStringLiteral("Temperature - ") + huge_number + QStringLiteral("x 33"); })
        << temperature("33", COOL);
    QTest::newRow("10 MiB power-on hours")
        << MakeText([=] { return hours_row(huge_number); }) << lines({beyond_design_life(huge_number), NO_TEMPERATURE});
    // "Past" opens a raw column each time, but "1x" is not a value that ends there. The bare
    // search then accepts the 1, so digits may touch a letter there, though not in the raw column.
    QTest::newRow("10 MiB of WHEN_FAILED values")
        << MakeText([] { return QStringLiteral("Temperature ") + QStringLiteral("Past 1x ").repeated(TEN_MIB / 8); })
        << temperature("1", COOL);
    // The "x " in front keeps every label away from the start of the line, so none of them is a
    // verdict. One copy has 28 characters, hence the division.
    QTest::newRow("10 MiB line of verdict labels") << MakeText([] {
        return QStringLiteral("x ") + QStringLiteral("SMART Health Status: FAILED ").repeated(TEN_MIB / 28);
    }) << NO_TEMPERATURE;
    QTest::newRow("10 MiB of blanks before a verdict")
        << MakeText([] { return QString(TEN_MIB, u' ') + QStringLiteral("SMART Health Status: OK"); })
        << lines({NO_TEMPERATURE, PASSED});
    // The separators are removed from millions of groups, and the result is shown in full. The
    // expected sentence is written out without its "{fail}" because interpret_smart_summary gives
    // the text alone.
    QTest::newRow("10 MiB media error count with separators")
        << MakeText([] { return media_errors(QStringLiteral("1") + QStringLiteral(",234").repeated(TEN_MIB / 4)); })
        << lines({NO_TEMPERATURE,
                  QStringLiteral("Media errors: 1") + QStringLiteral("234").repeated(TEN_MIB / 4)
                      + QString::fromUtf16(u" \u2013 the drive could not read back some stored data.")});

    // A report repeated to 64 MiB reads as the report itself: the first
    // reallocated and temperature lines, the last hours line, the same health.
    const QString report = fixture_text("report-ata-hdd-reallocated.txt");
    // The division rounds down, and the added one makes the text at least 64 MiB long.
    QTest::newRow("64 MiB report") << MakeText([=] { return report.repeated(64 * 1024 * 1024 / report.size() + 1); })
                                   << interpret_smart_summary(report);

    // Text that is no report at all: every byte value, read as Latin-1 and as
    // UTF-8 with its invalid sequences replaced.
    QTest::newRow("binary junk") << MakeText([] {
        QByteArray bytes;
        // The counter is an int because a char cannot reach 256, and the loop would not end.
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        QStringDecoder utf8(QStringDecoder::Utf8);
        // Latin-1 maps each byte to one character, line breaks and control characters included.
        // The decoder returns a proxy object, so it is turned into a QString before the two parts
        // are joined.
        return QString::fromLatin1(bytes.repeated(1000)) + QString(utf8(bytes.repeated(1000)));
    }) << NO_TEMPERATURE;
    // Halves of surrogate pairs are not valid UTF-16, but a QString can hold them. The 4 must
    // still be read with such a half right behind it.
    QTest::newRow("lone surrogates") << MakeText([] {
        return QString::fromUtf16(u"\xD800 Temperature \xDC00 - 4\xDBFF");
    }) << temperature("4", COOL);
}

void TestReportSummary::large_inputs()
{
    QFETCH(MakeText, make_report);
    QFETCH(QString, summary);
    // The report is a temporary that is gone once the comparison is finished, so the next row
    // starts without it.
    QCOMPARE(interpret_smart_summary(make_report()), summary);
}

// Runs the tests with a QCoreApplication, so no display is needed. The generated moc file is
// included after the class because a Q_OBJECT class defined in a .cpp file needs its meta-object
// code compiled in that same file.
QTEST_GUILESS_MAIN(TestReportSummary)
#include "tst_report_summary.moc"
