/*
 * Builds a DriveRecord from the text of one drive report, with the serial deciding whether there
 * is a record at all. drive_record looks for the serial first and stops before reading anything
 * else when it is absent or a placeholder. After that, a value that cannot be read leaves its own
 * field empty and the record still stands. The as_number overloads bring the readers' numbers to
 * qint64, and has_counters tells whether a finished record holds anything to compare.
 */
#include "readers/drive_record.h"

#include "readers/drive_identity.h"
#include "readers/labelled_line.h"
#include "readers/summary_values.h"

#include <algorithm>

namespace vellora {

namespace {

constexpr qsizetype SHORTEST_SERIAL = 4;

// Texts that firmware and board makers put where a serial belongs.
constexpr QStringView PLACEHOLDER_WORDS[] = {
    u"None",           u"Unknown",       u"Not Available",    u"To Be Filled By O.E.M.",
    u"Default string", u"Not Specified", u"0123456789ABCDEF",
};

// text must not be empty, since front() needs a character.
bool one_character_repeated(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [first = text.front().toCaseFolded()](QChar c) { return c.toCaseFolded() == first; });
}

// "123456789", "0123456789", "12345678901234567890"
bool counts_up(QStringView text)
{
    const char16_t start = text.front().unicode();
    if (start != u'0' && start != u'1')
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The start digit shifts the sequence: from '1', index 9 expects (1 + 9) % 10 = 0, so
        // "1234567890" matches.
        if (text[i].unicode() != u'0' + (start - u'0' + i) % 10)
            return false;
    }
    return true;
}

bool only_zeros(QStringView text)
{
    // all_of is true for an empty range, so empty text is ruled out first.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'0'; });
}

// "0000_0000_0000_0000.", "0000-0000 0000"
bool zero_groups(QStringView text)
{
    // Without the test for a '0', separators alone, such as "-_-.", would pass as zero groups.
    return text.contains(u'0') && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c == u'0' || c == u'_' || c == u'-' || c == u'.' || c.isSpace();
           });
}

std::optional<qint64> as_number(const std::optional<DecimalInteger> &value)
{
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qint64 number = decimal_text(*value).toLongLong(&ok);
    // toLongLong clears ok beyond the qint64 range, so 9223372036854775808 gives nothing instead
    // of a wrong number.
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<qint64> as_number(const std::optional<QString> &digits)
{
    if (!digits)
        return std::nullopt;
    return as_number(parse_decimal_integer(*digits));
}

} // namespace

bool is_placeholder_serial(QStringView serial)
{
    const QStringView trimmed = serial.trimmed();
    // This has to come first: the checks below call front(), and sliced(2) needs at least two
    // characters.
    if (trimmed.size() < SHORTEST_SERIAL)
        return true;
    for (const QStringView word : PLACEHOLDER_WORDS) {
        if (trimmed.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return one_character_repeated(trimmed) || counts_up(trimmed) || zero_groups(trimmed)
        || (trimmed.startsWith(u"0x", Qt::CaseInsensitive) && only_zeros(trimmed.sliced(2)));
}

bool has_counters(const DriveRecord &record)
{
    // The optionals are tested for presence, not value, so a counter of 0 counts as held.
    return record.reallocated || record.pending || record.offline_uncorrectable || record.media_errors || record.wear
        || record.spare || record.critical_warning || record.verdict != HealthVerdict::none;
}

std::optional<DriveRecord> drive_record(const QString &report, const QDateTime &time)
{
    // "Serial Number:    S2H7J9AB506092" (ATA, NVMe), "Serial number:  8HJ39K3H" (SAS)
    const auto serial = first_labelled_line(report, {u"Serial Number:", u"Serial number:"});
    if (!serial || is_placeholder_serial(serial->value))
        return std::nullopt;
    DriveRecord record;
    record.model = report_model(report);
    // Stored in the report's own letter case, although the placeholder check ignores case.
    record.serial = serial->value.toString();
    record.time = time.toUTC();
    record.hours = as_number(power_on_hours(report));
    record.temperature = as_number(report_temperature(report));
    record.reallocated = as_number(remapped_count(report));
    record.verdict = health_verdict(report);
    if (const auto byte = critical_warning(report))
        record.critical_warning = *byte;
    record.wear = as_number(wear_percent(report));
    record.spare = as_number(spare_percent(report));
    record.media_errors = as_number(media_errors(report));
    record.pending = as_number(pending_sectors(report));
    record.offline_uncorrectable = as_number(offline_uncorrectable(report));
    return record;
}

} // namespace vellora
