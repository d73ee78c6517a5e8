/*
 * Works out the share of its endurance a drive has used and the bytes written to it, and formats
 * byte counts for display. Both figures have a preferred source and a second one: wear tries the
 * device statistic before an attribute, and bytes written tries the NVMe line before the ATA
 * statistic. as_u64 and times pass emptiness along, so one unreadable factor empties the product.
 */
#include "readers/endurance.h"

#include "readers/ata_attributes.h"
#include "readers/device_statistics.h"
#include "readers/labelled_line.h"
#include "readers/text_scan.h"

#include <array>

namespace vellora {

namespace {

constexpr QStringView ROTATION_LABEL = u"Rotation Rate:";
constexpr QStringView SOLID_STATE = u"Solid State Device";
constexpr QStringView GENERAL_PAGE = u"0x01";
constexpr QStringView SSD_PAGE = u"0x07";
constexpr QStringView ENDURANCE_USED = u"Percentage Used Endurance Indicator";
constexpr QStringView SECTORS_WRITTEN = u"Logical Sectors Written";
constexpr QStringView DATA_UNITS_WRITTEN_LABEL = u"Data Units Written:";
constexpr QStringView SECTOR_SIZE_LABEL = u"Sector Size:";
constexpr QStringView SECTOR_SIZES_LABEL = u"Sector Sizes:";
constexpr quint64 UNTRUSTED_ENDURANCE = 255;
constexpr int LIFE_ATTRIBUTE_MIN_ID = 100;
constexpr quint64 NVME_DATA_UNIT_BYTES = 512000;
constexpr quint64 TERABYTE = 1000000000000;
constexpr quint64 GIGABYTE = 1000000000;

// 100 - value as a DecimalInteger, whose digits must outlive the call.
DecimalInteger percent_left_to_used(quint64 value)
{
    // The returned digits refer to text held elsewhere, so the 101 possible answers live in a
    // static array; a local QString would leave them dangling.
    static const std::array<QString, 101> numbers = [] {
        std::array<QString, 101> all;
        for (int i = 0; i <= 100; ++i)
            all[i] = QString::number(i);
        return all;
    }();
    // value must be at most 100, or the unsigned subtraction wraps and indexes outside the array.
    // 97 gives "3".
    return digit_run_value(numbers[100 - value]);
}

std::optional<quint64> as_u64(const std::optional<DecimalInteger> &value)
{
    // Any 19-digit number fits in a quint64, whose largest value has 20 digits. Longer runs are
    // refused, even those that would fit.
    if (!value || value->negative || value->digits.size() > 19)
        return std::nullopt;
    bool ok = false;
    const quint64 number = value->digits.toULongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// "512 bytes logical/physical" or "512 bytes logical, 4096 bytes physical".
std::optional<quint64> logical_sector_size(QStringView text)
{
    const auto line = first_labelled_line(text, {SECTOR_SIZE_LABEL, SECTOR_SIZES_LABEL});
    if (!line)
        return std::nullopt;
    const qsizetype blank = line->value.indexOf(u' ');
    // Both wordings continue with " bytes logical" after the first number, so the physical size is
    // never taken by mistake.
    if (blank < 0 || !line->value.sliced(blank).startsWith(u" bytes logical"))
        return std::nullopt;
    return as_u64(parse_plain_number(line->value.first(blank)));
}

std::optional<quint64> times(std::optional<quint64> a, std::optional<quint64> b)
{
    quint64 product = 0;
    if (!a || !b || __builtin_mul_overflow(*a, *b, &product))
        return std::nullopt;
    return product;
}

} // namespace

// "Rotation Rate:    Solid State Device"
bool is_ata_ssd(QStringView text)
{
    const auto rotation = find_labelled_line(text, ROTATION_LABEL);
    return rotation && rotation->value == SOLID_STATE;
}

std::optional<DecimalInteger> ata_ssd_wear(QStringView text)
{
    if (!is_ata_ssd(text))
        return std::nullopt;
    const auto used = device_statistic(text, SSD_PAGE, ENDURANCE_USED);
    // A reading of 255 falls through to the attributes; any other is returned as it stands, even
    // above 100.
    if (used && compare_decimal(*used, UNTRUSTED_ENDURANCE) != 0)
        return used;
    const auto life = first_ata_attribute_named(text, {u"SSD_Life_Left", u"Wear_Leveling"}, LIFE_ATTRIBUTE_MIN_ID);
    if (!life)
        return std::nullopt;
    const auto left = as_u64(parse_plain_number(life->value));
    // A normalized value such as 200 does not count down from 100, so it says nothing about wear.
    if (!left || *left > 100)
        return std::nullopt;
    return percent_left_to_used(*left);
}

// "Data Units Written:                 3,820,044 [1.95 TB]"
std::optional<quint64> bytes_written(QStringView text)
{
    if (const auto units = find_labelled_line(text, DATA_UNITS_WRITTEN_LABEL)) {
        const qsizetype blank = units->value.indexOf(u' ');
        // The count ends at the first blank: "3,820,044 [1.95 TB]" gives 3820044, times 512000 is
        // 1,955,862,528,000 bytes. A line that is present but unreadable ends the search without
        // trying the ATA statistic.
        const auto digits = ungrouped_digits(blank < 0 ? units->value : units->value.first(blank));
        if (!digits)
            return std::nullopt;
        return times(as_u64(digit_run_value(*digits)), NVME_DATA_UNIT_BYTES);
    }
    const auto sectors = as_u64(device_statistic(text, GENERAL_PAGE, SECTORS_WRITTEN));
    if (!sectors)
        return std::nullopt;
    return times(sectors, logical_sector_size(text));
}

QString decimal_size_text(quint64 bytes)
{
    // Tenths of a unit, halves up, without overflow near the top of the range.
    const auto tenths = [bytes](quint64 unit) {
        const quint64 tenth = unit / 10;
        // Dividing by a tenth of the unit avoids multiplying bytes by 10, which could wrap.
        return bytes / tenth + (bytes % tenth >= tenth / 2 ? 1 : 0);
    };
    const auto shown = [](quint64 count, const char *unit) {
        return QStringLiteral("%1.%2 %3").arg(count / 10).arg(count % 10).arg(QLatin1String(unit));
    };
    const quint64 tb = tenths(TERABYTE);
    // The unit is chosen after rounding: 950,000,000,000 bytes round to 10 tenths and show "1.0
    // TB", while one byte less shows "950.0 GB".
    if (tb >= 10)
        return shown(tb, "TB");
    return shown(tenths(GIGABYTE), "GB");
}

} // namespace vellora
