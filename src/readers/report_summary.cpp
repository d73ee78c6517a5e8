/*
 * Boils a smartctl report down to summary lines by searching the whole text for each topic.
 * smart_summary_lines fixes the order and passes one growing list through the add functions;
 * remapped_count, power_on_hours and report_temperature return a value or nothing and leave the
 * wording to them. Numbers are compared as DecimalInteger through compare_decimal, not converted
 * to a built-in integer. The temperature found is also handed to the drive condition lines, so
 * that step must come first. No state is kept between calls.
 */
#include "readers/report_summary.h"

#include "readers/decimal_integer.h"
#include "readers/drive_condition_lines.h"
#include "readers/health_verdict.h"
#include "readers/labelled_line.h"
#include "readers/sector_lines.h"
#include "readers/summary_thresholds.h"
#include "readers/summary_values.h"
#include "readers/temperature_field.h"
#include "readers/text_scan.h"

#include <QStringList>

#include <optional>

namespace vellora {

namespace {

// Messages of the summary. Dashes between clauses are en dashes (U+2013), the
// degree sign is U+00B0.
const QString MEDIA_EXCELLENT = QStringLiteral(u"Media health is excellent \u2013 no bad sectors remapped.");
// summary_line_style finds none of its words in this line, so it stays plain; the count line added
// after it carries the "fail" style.
const QString MEDIA_REALLOCATED =
    QStringLiteral(u"Drive has reallocated sectors \u2013 monitor closely, risk is rising.");
// summary_line_style looks for "Reallocated sectors detected" here, "Higher failure risk" in the
// design-life line, and PASSED or FAILED in the health lines. Rewording these messages without
// changing that function would lose their styles.
const QString REALLOCATED_COUNT = QStringLiteral(u"Reallocated sectors detected: ");
const QString HOURS_BEYOND_DESIGN_LIFE =
    QStringLiteral(u"Drive has %1 hours \u2013 beyond typical design life. Higher failure risk.");
const QString HOURS_MID_LIFE = QStringLiteral(u"Drive has %1 hours \u2013 mid-life, expect eventual wear.");
const QString HOURS_YOUNG = QStringLiteral(u"Drive has %1 hours \u2013 relatively young, low wear.");
const QString TEMPERATURE_LINE = QStringLiteral(u"Drive temperature: %1 \u00B0C \u2013 %2");
const QString TEMPERATURE_COOL = QStringLiteral(u"Excellent \u2013 drive running cool.");
const QString TEMPERATURE_NORMAL = QStringLiteral(u"Temperature is within normal range.");
const QString TEMPERATURE_WARM = QStringLiteral(u"Slightly warm but acceptable.");
const QString TEMPERATURE_HIGH = QStringLiteral(u"High temperature \u2013 monitor closely.");
const QString TEMPERATURE_TOO_HIGH = QStringLiteral(u"Too high \u2013 potential thermal risk.");
const QString TEMPERATURE_NOT_FOUND = QStringLiteral(u"Temperature data not found in SMART output.");
const QString HEALTH_PASSED = QStringLiteral(u"SMART firmware check: PASSED \u2013 no internal warnings.");
const QString HEALTH_FAILED = QStringLiteral(u"SMART firmware check: FAILED \u2013 replace immediately.");

constexpr QStringView REALLOCATED_KEY = u"Reallocated_Sector_Ct";
constexpr QStringView POWER_ON_HOURS_KEY = u"Power_On_Hours";
constexpr QStringView TEMPERATURE_KEY = u"temperature";
constexpr QStringView GROWN_DEFECTS_LABEL = u"Elements in grown defect list:";
constexpr QStringView NVME_HOURS_LABEL = u"Power On Hours:";
constexpr QStringView SAS_HOURS_LABEL = u"Accumulated power on time, hours:minutes";

// The four topics' lines are styled by their wording.
void add(QList<SummaryLine> &lines, const QString &text)
{
    // An absent style, unlike an empty one, makes summary_block pick the style from the wording.
    lines.append({text, std::nullopt});
}

// Each step finds its lines by searching the whole text for its key and
// taking the line around a hit: the same lines as reading line by line, but
// a large report is crossed by fast substring searches.

void add_remapped_count(const DecimalInteger &count, QList<SummaryLine> &lines)
{
    if (compare_decimal(count, 0) == 0) {
        add(lines, MEDIA_EXCELLENT);
    } else {
        add(lines, MEDIA_REALLOCATED);
        add(lines, REALLOCATED_COUNT + decimal_text(count));
    }
}

// "  5 Reallocated_Sector_Ct   PO--CK   100   100   010    -    0"
// SAS drives count remapped blocks in their grown defect list instead:
// "Elements in grown defect list: 0"
void add_remapped_sectors(QStringView text, QList<SummaryLine> &lines)
{
    // No count means no line at all, so silence is not the same as the "excellent" message, which
    // needs a count of 0.
    if (const auto count = remapped_count(text))
        add_remapped_count(*count, lines);
}

void add_hours_line(const DecimalInteger &hours, QList<SummaryLine> &lines)
{
    const QString shown = decimal_text(hours);
    // Going from high to low lets each branch rely on the ones before it having failed. Both
    // bounds are exclusive: exactly DESIGN_LIFE_HOURS is not yet beyond design life, and exactly
    // MID_LIFE_HOURS is not yet mid-life.
    if (compare_decimal(hours, DESIGN_LIFE_HOURS) > 0)
        add(lines, HOURS_BEYOND_DESIGN_LIFE.arg(shown));
    else if (compare_decimal(hours, MID_LIFE_HOURS) > 0)
        add(lines, HOURS_MID_LIFE.arg(shown));
    else
        add(lines, HOURS_YOUNG.arg(shown));
}

// "Accumulated power on time, hours:minutes 16003:18" gives 16003, and so
// does "16003:18 [960198 minutes]".
std::optional<QString> sas_hours(QStringView value)
{
    // For "16003:18 [960198 minutes]" the nine characters of " minutes]" are chopped off to check
    // that 960198 is a plain number; then the bracket is dropped and "16003:18" is left for the
    // split at the colon.
    if (value.endsWith(u" minutes]")) {
        const qsizetype bracket = value.lastIndexOf(u" [");
        if (bracket < 0 || !parse_plain_number(value.sliced(bracket + 2).chopped(9)))
            return std::nullopt;
        value = trimmed_end(value.first(bracket));
    }
    const qsizetype colon = value.indexOf(u':');
    // The minutes are checked but then dropped, so 16003:18 gives 16003 without rounding; a
    // malformed part on either side of the colon rejects the whole value.
    if (colon < 0 || !parse_plain_number(value.sliced(colon + 1)))
        return std::nullopt;
    const QStringView hours = value.first(colon);
    if (!parse_plain_number(hours))
        return std::nullopt;
    return hours.toString();
}

// The hours of the last NVMe or SAS line that gives them, as plain digits.
std::optional<QString> nvme_or_sas_hours(QStringView text)
{
    std::optional<QString> hours;
    // -1 lies before any line end, so a SAS line is taken when no NVMe line gave a value.
    qsizetype hours_end = -1;
    qsizetype from = 0;
    // "Power On Hours:                     10,093"
    while (const auto line = find_labelled_line(text, NVME_HOURS_LABEL, from)) {
        // A value that gives no digits leaves the hours of an earlier line standing.
        if (auto value = ungrouped_digits(line->value)) {
            hours = std::move(value);
            hours_end = line->end;
        }
        // The search moves past the line whether or not it gave a value; otherwise the loop would
        // find the same line again.
        from = line->end;
    }
    from = 0;
    while (const auto line = find_labelled_line(text, SAS_HOURS_LABEL, from)) {
        // The two labels are searched one after the other, so the end offsets decide which line
        // came last in the text: an NVMe line ending at 900 beats a SAS line ending at 400.
        if (auto value = sas_hours(line->value); value && line->end > hours_end) {
            hours = std::move(value);
            hours_end = line->end;
        }
        from = line->end;
    }
    return hours;
}

void add_power_on_hours(QStringView text, QList<SummaryLine> &lines)
{
    const std::optional<QString> hours = power_on_hours(text);
    if (!hours)
        return;
    if (const auto value = parse_decimal_integer(*hours))
        add_hours_line(*value, lines);
}

const QString &temperature_comment(const DecimalInteger &celsius)
{
    // The bounds are inclusive and tested from cool to high, so a temperature equal to a bound
    // still gets the milder comment.
    if (compare_decimal(celsius, COOL_TEMPERATURE_UP_TO) <= 0)
        return TEMPERATURE_COOL;
    if (compare_decimal(celsius, NORMAL_TEMPERATURE_UP_TO) <= 0)
        return TEMPERATURE_NORMAL;
    if (compare_decimal(celsius, WARM_TEMPERATURE_UP_TO) <= 0)
        return TEMPERATURE_WARM;
    if (compare_decimal(celsius, HIGH_TEMPERATURE_UP_TO) <= 0)
        return TEMPERATURE_HIGH;
    return TEMPERATURE_TOO_HIGH;
}

// Returns the temperature found.
std::optional<DecimalInteger> add_temperature(QStringView text, QList<SummaryLine> &lines)
{
    // A report without a temperature still gets a line that says so, unlike the other three
    // topics, so the summary is never empty.
    const std::optional<DecimalInteger> celsius = report_temperature(text);
    if (celsius)
        add(lines, TEMPERATURE_LINE.arg(decimal_text(*celsius), temperature_comment(*celsius)));
    else
        add(lines, TEMPERATURE_NOT_FOUND);
    return celsius;
}

void add_overall_health(QStringView text, QList<SummaryLine> &lines)
{
    switch (health_verdict(text)) {
    case HealthVerdict::passed:
        add(lines, HEALTH_PASSED);
        break;
    case HealthVerdict::failed:
        add(lines, HEALTH_FAILED);
        break;
    case HealthVerdict::none:
        break;
    }
}

} // namespace

// "  5 Reallocated_Sector_Ct   PO--CK   100   100   010    -    0"
// SAS drives count remapped blocks in their grown defect list instead:
// "Elements in grown defect list: 0"
std::optional<DecimalInteger> remapped_count(QStringView text)
{
    const qsizetype at = text.indexOf(REALLOCATED_KEY);
    // Once the ATA row is there it decides: if its last field does not parse, the result is
    // nothing and the grown defect list is not consulted.
    if (at >= 0)
        return parse_decimal_integer(last_field(line_at(text, at)));
    if (const auto grown = find_labelled_line(text, GROWN_DEFECTS_LABEL))
        return parse_plain_number(grown->value);
    return std::nullopt;
}

// "  9 Power_On_Hours          -O--CK   055   055   000    -    40033"
std::optional<QString> power_on_hours(QStringView text)
{
    std::optional<DecimalInteger> hours;
    qsizetype from = 0;
    qsizetype at;
    while ((at = text.indexOf(POWER_ON_HOURS_KEY, from)) >= 0) {
        const QStringView line = line_at(text, at);
        // Later rows overwrite earlier ones and a row that does not parse changes nothing, so the
        // last readable row wins.
        if (const auto value = parse_decimal_integer(last_field(line)))
            hours = value;
        from = end_offset(text, line);
    }
    if (hours)
        return decimal_text(*hours);
    // NVMe and SAS lines count only when no ATA row gave a value.
    if (const auto digits = nvme_or_sas_hours(text))
        return decimal_text(digit_run_value(*digits));
    return std::nullopt;
}

// The first line naming a temperature that holds a digit decides, even when
// it gives no value: "Temperature:  n/a" is passed over, a later
// "Current Temperature:  61 C" is read.
std::optional<DecimalInteger> report_temperature(QStringView text)
{
    qsizetype from = 0;
    qsizetype at;
    while ((at = find_caseless(text, TEMPERATURE_KEY, from)) >= 0) {
        const QStringView line = line_at(text, at);
        if (contains_ascii_digit(line))
            return temperature_on_line(line);
        from = end_offset(text, line);
    }
    return std::nullopt;
}

QList<SummaryLine> smart_summary_lines(const QString &smart_text)
{
    QList<SummaryLine> lines;
    add_remapped_sectors(smart_text, lines);
    add_power_on_hours(smart_text, lines);
    const std::optional<DecimalInteger> celsius = add_temperature(smart_text, lines);
    add_overall_health(smart_text, lines);
    add_sector_lines(smart_text, lines);
    add_drive_condition_lines(smart_text, celsius, lines);
    add_written_line(smart_text, lines);
    return lines;
}

QString interpret_smart_summary(const QString &smart_text)
{
    QStringList texts;
    for (const SummaryLine &line : smart_summary_lines(smart_text))
        texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

} // namespace vellora
