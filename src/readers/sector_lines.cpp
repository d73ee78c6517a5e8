/*
 * Reads error counters from the rows of an ATA attribute table and turns those above zero into
 * summary lines. The four public counter functions differ only in the id and names they pass to
 * counter, and add_sector_lines gives each its message and style. The written amount comes from
 * bytes_written and is added by a separate function, so the caller can place it elsewhere in the
 * summary.
 */
#include "readers/sector_lines.h"

#include "readers/ata_attributes.h"
#include "readers/endurance.h"
#include "readers/summary_values.h"

namespace vellora {

namespace {

const QString FAIL = QStringLiteral("fail");
const QString CAUTION = QStringLiteral("caution");

// Dashes between clauses are en dashes (U+2013).
const QString PENDING =
    QStringLiteral(u"Sectors waiting to be remapped: %1 \u2013 the drive could not read them; back up your data now.");
const QString OFFLINE_UNCORRECTABLE = QStringLiteral(u"Sectors the drive's own scan could not read: %1.");
const QString REPORTED_UNCORRECTABLE = QStringLiteral(u"Read errors the drive could not correct: %1.");
const QString CONNECTION_ERRORS =
    QStringLiteral(u"Cable or connection errors: %1 \u2013 check the data cable; the drive itself may be fine.");
const QString WRITTEN = QStringLiteral(u"Written so far: %1.");

std::optional<DecimalInteger> counter(QStringView text, int id, std::initializer_list<QStringView> names)
{
    const auto row = find_ata_attribute(text, id, names);
    // The result is empty both when no row is found and when raw_count gets no number from the
    // row.
    return row ? raw_count(*row) : std::nullopt;
}

void add_if_above_zero(const std::optional<DecimalInteger> &count, const QString &message, const QString &style,
                       QList<SummaryLine> &lines)
{
    // Missing and zero counts are both left out, so a drive without errors adds no lines here. A
    // count of 16 replaces %1, as in "Sectors waiting to be remapped: 16".
    if (count && compare_decimal(*count, 0) > 0)
        lines.append({message.arg(decimal_text(*count)), style});
}

} // namespace

// "197 Current_Pending_Sector  -O--CK   100   100   000    -    16"
std::optional<DecimalInteger> pending_sectors(QStringView text)
{
    return counter(text, 197, {u"Current_Pending_Sector", u"Pending_Sector_Count"});
}

// "198 Offline_Uncorrectable   ----CK   100   100   000    -    8"
std::optional<DecimalInteger> offline_uncorrectable(QStringView text)
{
    return counter(text, 198, {u"Offline_Uncorrectable"});
}

// "187 Reported_Uncorrect      -O--CK   100   100   000    -    0"
std::optional<DecimalInteger> reported_uncorrectable(QStringView text)
{
    return counter(text, 187, {u"Reported_Uncorrect", u"Uncorrectable_Error_Cnt"});
}

// "199 UDMA_CRC_Error_Count    -OSRCK   200   200   000    -    0"
std::optional<DecimalInteger> connection_errors(QStringView text)
{
    return counter(text, 199,
                   {u"UDMA_CRC_Error_Count", u"CRC_Error_Count", u"SATA_CRC_Error", u"SATA_CRC_Error_Count"});
}

void add_sector_lines(QStringView text, QList<SummaryLine> &lines)
{
    add_if_above_zero(pending_sectors(text), PENDING, FAIL, lines);
    add_if_above_zero(offline_uncorrectable(text), OFFLINE_UNCORRECTABLE, FAIL, lines);
    add_if_above_zero(reported_uncorrectable(text), REPORTED_UNCORRECTABLE, FAIL, lines);
    // Only this counter is a caution, in keeping with its message, which points at the cable
    // before the drive.
    add_if_above_zero(connection_errors(text), CONNECTION_ERRORS, CAUTION, lines);
}

void add_written_line(QStringView text, QList<SummaryLine> &lines)
{
    const auto bytes = bytes_written(text);
    // The style is set but empty, so summary_block leaves the line plain instead of judging its
    // words.
    if (bytes && *bytes > 0)
        lines.append({WRITTEN.arg(decimal_size_text(*bytes)), QString()});
}

} // namespace vellora
