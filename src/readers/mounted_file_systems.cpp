/*
 * Turns the table of lsblk into one device and mount point pair for each mounted device. A row is
 * split at its first blank while still escaped, then both halves are decoded, and the checks run
 * on the decoded text. Rows that fail a check are dropped without an error, so text with no usable
 * row gives an empty list.
 */
#include "readers/mounted_file_systems.h"

#include "readers/text_scan.h"

namespace vellora {

namespace {

int hex_value(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// lsblk escapes bytes, so "\xc3\xa4" is one letter: decode to bytes first.
QString unescaped(QStringView field)
{
    QByteArray bytes;
    qsizetype plain_from = 0;
    // A backslash without x and two hex digits after it stays as plain text. For "my\x20vol" the
    // bytes are "my", then 2 * 16 + 0 = 32, a blank, then "vol".
    for (qsizetype i = 0; i + 3 < field.size(); ++i) {
        if (field[i] != u'\\' || field[i + 1] != u'x')
            continue;
        const int high = hex_value(field[i + 2].unicode());
        const int low = hex_value(field[i + 3].unicode());
        if (high < 0 || low < 0)
            continue;
        bytes += field.sliced(plain_from, i - plain_from).toUtf8();
        bytes += char(high * 16 + low);
        plain_from = i + 4;
        i += 3;
    }
    bytes += field.sliced(plain_from).toUtf8();
    return QString::fromUtf8(bytes);
}

} // namespace

QList<MountedFileSystem> mounted_file_systems(const QString &table)
{
    QList<MountedFileSystem> mounted;
    QStringList seen;
    LineReader lines(table);
    QStringView line;
    while (lines.next(line)) {
        const qsizetype blank = line.indexOf(u' ');
        if (blank <= 0)
            continue;
        // Names are escaped like mount points: "/dev/mapper/my\x20vol".
        const QString device = unescaped(line.first(blank));
        const QString mount_point = unescaped(trimmed_end(line.sliced(blank + 1)));
        // Messages of lsblk are no rows; a row repeats under each parent.
        if (!device.startsWith(QLatin1String("/dev/")) || !mount_point.startsWith(QLatin1Char('/'))
            || seen.contains(device))
            continue;
        seen << device;
        mounted.append({device, mount_point});
    }
    return mounted;
}

} // namespace vellora
