/*
 * Reads a drive's own condition values out of report text and turns them into styled summary
 * lines. Reader functions such as wear_percent find a labelled line and return nothing when it is
 * missing or malformed; the matching add functions then add no line, so a bad value is left out
 * rather than shown as zero. add_drive_condition_lines runs them in a fixed order, which is the
 * order of the lines. Numbers stay as DecimalInteger text throughout, so large counters are
 * compared and shown exactly.
 */
#include "readers/drive_condition_lines.h"

#include "readers/endurance.h"
#include "readers/labelled_line.h"
#include "readers/summary_thresholds.h"
#include "readers/summary_values.h"
#include "readers/text_scan.h"

#include <QStringList>

namespace vellora {

namespace {

// SMART view styles. Each line names its own where it is added: these lines
// are not styled by their wording.
const QString FAIL = QStringLiteral("fail");
const QString CAUTION = QStringLiteral("caution");
const QString PLAIN;

// Messages. Dashes between clauses are en dashes (U+2013), the degree sign
// is U+00B0.
const QString CRITICAL_WARNING = QStringLiteral(u"Critical warning from the drive: %1 \u2013 back up your data now.");
const QString UNKNOWN_WARNING_BITS = QStringLiteral(u"unknown warning bits 0x%1");
const QString WEAR = QStringLiteral(u"Wear: %1 % of rated endurance used.");
const QString WEAR_NEARING_END =
    QStringLiteral(u"Wear: %1 % of rated endurance used \u2013 nearing the end of its rated life.");
const QString WEAR_PAST_END =
    QStringLiteral(u"Wear: %1 % of rated endurance used \u2013 past its rated life, plan a replacement.");
const QString SPARE_AT_LIMIT =
    QStringLiteral(u"Spare blocks: %1 % left \u2013 at or below the drive's limit of %2 %, replace soon.");
const QString SPARE_ABOVE_LIMIT = QStringLiteral(u"Spare blocks: %1 % left (drive's limit: %2 %).");
const QString SPARE = QStringLiteral(u"Spare blocks: %1 % left.");
const QString NO_MEDIA_ERRORS = QStringLiteral(u"No media errors recorded.");
const QString MEDIA_ERRORS = QStringLiteral(u"Media errors: %1 \u2013 the drive could not read back some stored data.");
const QString BELOW_TEMPERATURE_LIMIT = QStringLiteral(u"Below the drive's own warning limit of %1 \u00B0C.");
const QString AT_TEMPERATURE_LIMIT =
    QStringLiteral(u"At or above the drive's own warning limit of %1 \u00B0C \u2013 cool the drive down.");

// The bits of an NVMe critical warning, lowest first.
struct WarningBit {
    unsigned mask;
    const char16_t *reason;
};
// Reasons are joined in the order of this table. A bit without an entry here is still reported, as
// an unknown one.
constexpr WarningBit WARNING_BITS[] = {
    {0x01, u"spare space below its limit"},   {CRITICAL_WARNING_TEMPERATURE_BIT, u"temperature outside its limits"},
    {0x04, u"reliability degraded"},          {0x08, u"switched to read-only"},
    {0x10, u"volatile memory backup failed"}, {0x20, u"persistent memory read-only"},
};

constexpr QStringView CRITICAL_WARNING_LABEL = u"Critical Warning:";
constexpr QStringView NVME_WEAR_LABEL = u"Percentage Used:";
constexpr QStringView SAS_WEAR_LABEL = u"Percentage used endurance indicator:";
// The colon is part of the label and keeps it from matching the start of "Available Spare
// Threshold:".
constexpr QStringView SPARE_LABEL = u"Available Spare:";
constexpr QStringView SPARE_THRESHOLD_LABEL = u"Available Spare Threshold:";
constexpr QStringView MEDIA_ERRORS_LABEL = u"Media and Data Integrity Errors:";
constexpr QStringView NVME_TEMPERATURE_LIMIT_LABEL = u"Warning  Comp. Temp. Threshold:";
constexpr QStringView SAS_TEMPERATURE_LIMIT_LABEL = u"Drive Trip Temperature:";

// Gives -1 for a character that is no hexadecimal digit; callers must test for it before
// calculating.
int hex_digit_value(char16_t c)
{
    if (is_ascii_digit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// "0x09": the byte as smartctl prints it, two hexadecimal digits.
std::optional<unsigned> warning_byte(QStringView value)
{
    // The exact length also keeps the two index accesses below in range.
    if (value.size() != 4 || !value.startsWith(u"0x"))
        return std::nullopt;
    const int high = hex_digit_value(value[2].unicode());
    const int low = hex_digit_value(value[3].unicode());
    if (high < 0 || low < 0)
        return std::nullopt;
    // "0x14" gives 1 * 16 + 4 = 20, the bits 0x10 and 0x04.
    return unsigned(high * 16 + low);
}

// Adds one line that names every set bit, or none when the byte is missing, unreadable or zero.
// 0x84 gives "reliability degraded, unknown warning bits 0x80".
void add_critical_warning(QStringView text, QList<SummaryLine> &lines)
{
    const auto byte = critical_warning(text);
    if (!byte || *byte == 0)
        return;
    QStringList reasons;
    unsigned known = 0;
    for (const WarningBit &bit : WARNING_BITS) {
        // Collected for every entry, set or not, so that the complement below leaves only bits the
        // table does not name.
        known |= bit.mask;
        if (*byte & bit.mask)
            reasons << QString::fromUtf16(bit.reason);
    }
    // Two hexadecimal digits filled with zeros, in the form smartctl uses for the byte itself.
    if (const unsigned unknown = *byte & ~known)
        reasons << UNKNOWN_WARNING_BITS.arg(unknown, 2, 16, QLatin1Char('0'));
    // The byte is not zero here, so there is at least one reason to join.
    lines.append({CRITICAL_WARNING.arg(reasons.join(QStringLiteral(", "))), FAIL});
}

// "255%"
std::optional<DecimalInteger> percentage(QStringView value)
{
    // The number must touch the sign: "255 %" leaves "255 ", which parse_plain_number refuses.
    // There is no upper bound, because wear may pass 100.
    if (!value.endsWith(u'%'))
        return std::nullopt;
    return parse_plain_number(value.chopped(1));
}

// Sorts the wear into three bands, tested from the lowest up. Both bounds are inclusive, so a
// value equal to WEAR_PLAIN_UP_TO is still plain and one equal to WEAR_NEARING_END_UP_TO is still
// a caution.
void add_wear(QStringView text, QList<SummaryLine> &lines)
{
    const auto used = wear_percent(text);
    if (!used)
        return;
    const QString shown = decimal_text(*used);
    if (compare_decimal(*used, WEAR_PLAIN_UP_TO) <= 0)
        lines.append({WEAR.arg(shown), PLAIN});
    else if (compare_decimal(*used, WEAR_NEARING_END_UP_TO) <= 0)
        lines.append({WEAR_NEARING_END.arg(shown), CAUTION});
    else
        lines.append({WEAR_PAST_END.arg(shown), FAIL});
}

// Judges the spare blocks only against the drive's own threshold. Without a usable one the
// percentage is shown plainly, however low it is.
void add_spare(QStringView text, QList<SummaryLine> &lines)
{
    const auto spare = spare_percent(text);
    if (!spare)
        return;
    const auto threshold = spare_threshold_percent(text);
    const QString shown = decimal_text(*spare);
    if (!threshold)
        lines.append({SPARE.arg(shown), PLAIN});
    else if (compare_decimals(*spare, *threshold) <= 0)
        lines.append({SPARE_AT_LIMIT.arg(shown, decimal_text(*threshold)), FAIL});
    else
        lines.append({SPARE_ABOVE_LIMIT.arg(shown, decimal_text(*threshold)), PLAIN});
}

// Any count above zero is a failure. A grouped "1,024" is shown as "1024", since media_errors
// removes the commas.
void add_media_errors(QStringView text, QList<SummaryLine> &lines)
{
    const auto digits = media_errors(text);
    if (!digits)
        return;
    // errors is a view into the string held by digits, which therefore has to stay alive until
    // decimal_text has copied it.
    const DecimalInteger errors = digit_run_value(*digits);
    if (compare_decimal(errors, 0) == 0)
        lines.append({NO_MEDIA_ERRORS, PLAIN});
    else
        lines.append({MEDIA_ERRORS.arg(decimal_text(errors)), FAIL});
}

} // namespace

// "Critical Warning:                   0x04"
std::optional<unsigned> critical_warning(QStringView text)
{
    const auto line = find_labelled_line(text, CRITICAL_WARNING_LABEL);
    return line ? warning_byte(line->value) : std::nullopt;
}

// "Percentage Used:                    255%" (NVMe)
// "Percentage used endurance indicator: 0%" (SAS)
std::optional<DecimalInteger> wear_percent(QStringView text)
{
    // Once one of these lines is present it decides alone: if its value is malformed the result is
    // nothing, and ata_ssd_wear is not asked.
    if (const auto line = first_labelled_line(text, {NVME_WEAR_LABEL, SAS_WEAR_LABEL}))
        return percentage(line->value);
    return ata_ssd_wear(text);
}

// "Available Spare:                    0%"
std::optional<DecimalInteger> spare_percent(QStringView text)
{
    const auto line = find_labelled_line(text, SPARE_LABEL);
    return line ? percentage(line->value) : std::nullopt;
}

// "Available Spare Threshold:          10%"
// A threshold that is not a percentage counts as none.
// A threshold that is not a percentage, or is 0 or above 100, counts as none:
// no drive can have less than none left or more than all.
std::optional<DecimalInteger> spare_threshold_percent(QStringView text)
{
    const auto line = find_labelled_line(text, SPARE_THRESHOLD_LABEL);
    const auto threshold = line ? percentage(line->value) : std::nullopt;
    // Exactly 100 is still accepted. Dropping a 0 here means add_spare shows the plain line
    // without a limit, even for a drive with 0 % left.
    if (!threshold || compare_decimal(*threshold, 0) == 0 || compare_decimal(*threshold, 100) > 0)
        return std::nullopt;
    return threshold;
}

// "Media and Data Integrity Errors:    384"
std::optional<QString> media_errors(QStringView text)
{
    const auto line = find_labelled_line(text, MEDIA_ERRORS_LABEL);
    return line ? ungrouped_digits(line->value) : std::nullopt;
}

namespace {

// "84 Celsius" with unit "Celsius": the degrees.
std::optional<DecimalInteger> degrees(QStringView value, QStringView unit)
{
    if (!value.endsWith(unit))
        return std::nullopt;
    const QStringView number = trimmed_end(value.chopped(unit.size()));
    // Trimming must have removed something, so a blank between number and unit is required: "84
    // Celsius" leaves "84 " and then "84", while "84Celsius" is refused.
    if (number.size() == value.size() - unit.size())
        return std::nullopt;
    return parse_plain_number(number);
}

// Reaching the limit already counts as a failure: 84 against 84 is not below it. A temperature
// under zero compares correctly, because compare_decimals looks at the sign first.
void add_temperature_limit(const DecimalInteger &celsius, const DecimalInteger &limit, QList<SummaryLine> &lines)
{
    if (compare_decimals(celsius, limit) < 0)
        lines.append({BELOW_TEMPERATURE_LIMIT.arg(decimal_text(limit)), PLAIN});
    else
        lines.append({AT_TEMPERATURE_LIMIT.arg(decimal_text(limit)), FAIL});
}

} // namespace

// "Warning  Comp. Temp. Threshold:     84 Celsius" (NVMe, printed with -c)
// "Drive Trip Temperature:        85 C" (SAS)
std::optional<DecimalInteger> temperature_limit(QStringView text)
{
    const auto nvme = find_labelled_line(text, NVME_TEMPERATURE_LIMIT_LABEL);
    const auto sas = find_labelled_line(text, SAS_TEMPERATURE_LIMIT_LABEL);
    std::optional<DecimalInteger> limit;
    // If the text holds both labels, the line that ends first wins. Its value is then final: when
    // degrees cannot read it, the other line is not tried.
    if (nvme && (!sas || nvme->end < sas->end))
        limit = degrees(nvme->value, u"Celsius");
    else if (sas)
        limit = degrees(sas->value, u"C");
    // A limit of 0 counts as none; otherwise any temperature from 0 up would be reported as too
    // high.
    if (!limit || compare_decimal(*limit, 0) <= 0)
        return std::nullopt;
    return limit;
}

void add_drive_condition_lines(QStringView text, const std::optional<DecimalInteger> &celsius,
                               QList<SummaryLine> &lines)
{
    // These four need nothing but the text, so they run before the temperature check, which may
    // return early.
    add_critical_warning(text, lines);
    add_wear(text, lines);
    add_spare(text, lines);
    add_media_errors(text, lines);
    // Without a measured temperature there is nothing to compare, so the limit is not mentioned at
    // all.
    if (!celsius)
        return;
    if (const auto limit = temperature_limit(text))
        add_temperature_limit(*celsius, *limit, lines);
}

} // namespace vellora
