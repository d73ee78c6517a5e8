#include "readers/volume_rows.h"

#include <array>

namespace vellora {

namespace {

// Memory, container and network file systems: no drive of this machine behind them.
constexpr std::array SKIPPED_TYPES = {u"tmpfs", u"devtmpfs", u"overlay", u"cifs", u"smbfs"};

// A plain text prefix, not a path test: /bootstrap and /running go as well.
constexpr std::array SKIPPED_PREFIXES = {u"/boot", u"/proc", u"/sys", u"/run"};

constexpr int FIELD_COUNT = 7;

// Length in characters (code points), as a user counts them, so a name
// outside the Basic Multilingual Plane is padded like any other.
qsizetype char_count(const QString &text)
{
    qsizetype count = 0;
    for (const QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

QString pad_right(const QString &text, qsizetype width)
{
    return text + QString(qMax<qsizetype>(0, width - char_count(text)), QLatin1Char(' '));
}

QString pad_left(const QString &text, qsizetype width)
{
    return QString(qMax<qsizetype>(0, width - char_count(text)), QLatin1Char(' ')) + text;
}

} // namespace

std::optional<DfRow> parse_df_row(QStringView line)
{
    std::array<QStringView, FIELD_COUNT> fields;
    qsizetype pos = 0;
    const qsizetype end = line.size();
    for (int i = 0; i < FIELD_COUNT; ++i) {
        while (pos < end && line[pos].isSpace())
            ++pos;
        if (pos == end)
            return std::nullopt;
        if (i == FIELD_COUNT - 1) {
            fields[i] = line.sliced(pos);
            break;
        }
        const qsizetype start = pos;
        while (pos < end && !line[pos].isSpace())
            ++pos;
        fields[i] = line.sliced(start, pos - start);
    }
    return DfRow{fields[0].toString(), fields[1].toString(), fields[2].toString(), fields[3].toString(),
                 fields[4].toString(), fields[5].toString(), fields[6].toString()};
}

bool worth_listing(const DfRow &row)
{
    for (const auto type : SKIPPED_TYPES) {
        if (row.fstype == QStringView(type))
            return false;
    }
    for (const auto prefix : SKIPPED_PREFIXES) {
        if (row.mountpoint.startsWith(QStringView(prefix)))
            return false;
    }
    return true;
}

QList<DfRow> listed_df_rows(const QString &df_output)
{
    QList<DfRow> rows;
    const QList<QStringView> lines = QStringView(df_output).split(QLatin1Char('\n'));
    // The first line is df's column heading; a final line feed starts no row.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const std::optional<DfRow> row = parse_df_row(lines[i]);
        if (row && worth_listing(*row))
            rows.append(*row);
    }
    return rows;
}

QString volume_line(const DfRow &row, const QString &uuid)
{
    return pad_right(row.device, 12) + QLatin1String(" [UUID:") + pad_right(uuid, 12) + QLatin1String("] ")
        + pad_left(row.size, 6) + QLatin1String(" total ") + pad_left(row.avail, 6) + QLatin1String(" free");
}

} // namespace vellora
