/*
 * Checks the path from df's output to the lines of the volume list: splitting a line into a row,
 * dropping rows not worth showing, and formatting what remains. Most tests are tables run once per
 * row of data. The helper that builds rows fills in the same sizes each time, so df lines that are
 * expected to parse must carry 50G, 30G, 20G and 60%.
 */
#include "readers/volume_rows.h"

#include <QTest>

using vellora::DfRow;

namespace vellora {

// Readable rows in failure messages.
char *toString(const DfRow &r)
{
    // QCOMPARE frees this text with delete[], so it has to be a newly allocated array, which
    // QTest::toString returns.
    return QTest::toString(
        QStringList{r.device, r.fstype, r.size, r.used, r.avail, r.percent, r.mountpoint}.join(QLatin1Char('|')));
}

// The overload is found by argument-dependent lookup: DfRow, as the template argument of
// std::optional, brings in its own namespace. Outside namespace vellora, QCOMPARE would not pick
// it up.
char *toString(const std::optional<DfRow> &r)
{
    // qstrdup makes a copy that can be freed with delete[], which a plain literal could not.
    return r ? toString(*r) : qstrdup("(no row)");
}

} // namespace vellora

namespace {

// Sizes and percentage are fixed, so tests vary just the fields they are about. volume_line()
// overwrites size and avail afterwards.
DfRow row(const QString &device, const QString &fstype, const QString &mountpoint)
{
    return DfRow{
        device,    fstype, QStringLiteral("50G"), QStringLiteral("30G"), QStringLiteral("20G"), QStringLiteral("60%"),
        mountpoint};
}

} // namespace

class TestVolumeRows : public QObject {
    Q_OBJECT

private slots:
    void parse_df_row_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<DfRow>>("expected");

        // std::optional(...) deduces std::optional<DfRow>, exactly the type of the column. Qt Test
        // does not convert a bare DfRow to it.
        QTest::newRow("plain") << "/dev/sda1      ext4       50G   30G   20G  60% /"
                               << std::optional(row("/dev/sda1", "ext4", "/"));
        // Runs of blanks and single tabs both separate fields. In the literal, "\text4" is a tab
        // followed by "ext4".
        QTest::newRow("leading blanks and tabs")
            << "  /dev/sda1\text4 50G\t30G 20G 60%   /srv" << std::optional(row("/dev/sda1", "ext4", "/srv"));
        QTest::newRow("mount point with a blank")
            << "/dev/sdb1 exfat 50G 30G 20G 60% /media/user/My Passport"
            << std::optional(row("/dev/sdb1", "exfat", "/media/user/My Passport"));
        // Once six fields and the blanks after them are passed, the rest of the line is the mount
        // point as it stands: both inner blanks and the one at the end survive.
        QTest::newRow("blanks inside and at the end kept as printed")
            << "/dev/sdb1 ext4 50G 30G 20G 60% /srv/backup  2 "
            << std::optional(row("/dev/sdb1", "ext4", "/srv/backup  2 "));
        QTest::newRow("six fields") << "/dev/sda1 ext4 50G 30G 20G 60%" << std::optional<DfRow>();
        // Trailing blanks do not make a seventh field. A line without a mount point gives no row,
        // rather than a row with an empty one.
        QTest::newRow("six fields and trailing blanks")
            << "/dev/sda1 ext4 50G 30G 20G 60%   " << std::optional<DfRow>();
        QTest::newRow("empty") << "" << std::optional<DfRow>();
        QTest::newRow("blanks only") << "   " << std::optional<DfRow>();
    }

    void parse_df_row()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<DfRow>, expected);
        QCOMPARE(vellora::parse_df_row(line), expected);
    }

    void worth_listing_data()
    {
        QTest::addColumn<QString>("fstype");
        QTest::addColumn<QString>("mountpoint");
        QTest::addColumn<bool>("listed");

        QTest::newRow("ext4 at /srv") << "ext4"
                                      << "/srv" << true;
        QTest::newRow("root") << "ext4"
                              << "/" << true;
        // The mount point would be acceptable, so the type alone has to rule this row out.
        QTest::newRow("tmpfs at /mnt/ram") << "tmpfs"
                                           << "/mnt/ram" << false;
        QTest::newRow("devtmpfs") << "devtmpfs"
                                  << "/dev" << false;
        QTest::newRow("overlay") << "overlay"
                                 << "/var/lib/docker/x" << false;
        QTest::newRow("cifs") << "cifs"
                              << "/mnt/share" << false;
        QTest::newRow("smbfs") << "smbfs"
                               << "/mnt/share" << false;
        // The name contains "tmpfs" but is not equal to it, so a substring test would wrongly drop
        // this row.
        QTest::newRow("type test is exact") << "fuse.tmpfs"
                                            << "/mnt/x" << true;
        QTest::newRow("type test is case-sensitive") << "TMPFS"
                                                     << "/mnt/x" << true;
        // vfat is listed at /media/user/boot further down, so here it is the mount point that
        // decides.
        QTest::newRow("/boot/efi") << "vfat"
                                   << "/boot/efi" << false;
        // Mount points are compared as plain text from the start, not by path component, so
        // "/bootstrap" falls under "/boot". The row for "/running" pins the same rule for "/run".
        QTest::newRow("/bootstrap, a text prefix") << "ext4"
                                                   << "/bootstrap" << false;
        QTest::newRow("/proc") << "proc"
                               << "/proc" << false;
        QTest::newRow("/sys/fs/cgroup") << "cgroup2"
                                        << "/sys/fs/cgroup" << false;
        QTest::newRow("/run/media/disk") << "ext4"
                                         << "/run/media/disk" << false;
        QTest::newRow("/running, a text prefix") << "ext4"
                                                 << "/running" << false;
        // The prefix must be at the beginning: "/run" later in the path does not hide a volume.
        QTest::newRow("/srv/run") << "ext4"
                                  << "/srv/run" << true;
        QTest::newRow("/media/user/boot") << "vfat"
                                          << "/media/user/boot" << true;
    }

    void worth_listing()
    {
        QFETCH(QString, fstype);
        QFETCH(QString, mountpoint);
        QFETCH(bool, listed);
        QCOMPARE(vellora::worth_listing(row("/dev/sda1", fstype, mountpoint)), listed);
    }

    void volume_line_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("avail");
        QTest::addColumn<QString>("line");

        // Device and UUID are padded on the right to 12 characters, the sizes on the left to 6.
        // "/dev/sda1" has 9 characters, so 3 blanks of padding and 1 separator follow it. The
        // whole line is 12 + 1 + 6 for "[UUID:" + 12 + 1 for "]" + 1 + 6 + 6 for " total" + 1 + 6
        // + 5 for " free" = 57.
        QTest::newRow("57-character example") << "/dev/sda1"
                                              << "A1B2-C3D4"
                                              << "50G"
                                              << "20G"
                                              << "/dev/sda1    [UUID:A1B2-C3D4   ]    50G total    20G free";
        // The device has 14 characters, so it gets no padding, but the separating blank stays.
        QTest::newRow("device longer than 12") << "/dev/nvme0n1p2"
                                               << "A1B2-C3D4"
                                               << "50G"
                                               << "20G"
                                               << "/dev/nvme0n1p2 [UUID:A1B2-C3D4   ]    50G total    20G free";
        // The widths are minimums. "1234.5G" has 7 characters and pushes the rest of the line
        // along, while "999.9M" fills its 6 exactly.
        QTest::newRow("long UUID and sizes are never cut")
            << "/dev/sda2"
            << "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"
            << "1234.5G"
            << "999.9M"
            << "/dev/sda2    [UUID:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9] 1234.5G total 999.9M free";
        // The last character of the device takes two UTF-16 units in a QString. Counted as one it
        // makes 6 characters, so 6 blanks of padding and the separator follow. Padding by
        // QString::size() would count 7 and add one blank too few.
        QTest::newRow("characters beyond 16 bits pad as one")
            << QString::fromUtf8("/dev/\xf0\x9f\x92\xbe") << "x"
            << "1G"
            << "1G" << QString::fromUtf8("/dev/\xf0\x9f\x92\xbe       [UUID:x           ]     1G total     1G free");
    }

    void volume_line()
    {
        QFETCH(QString, device);
        QFETCH(QString, uuid);
        QFETCH(QString, size);
        QFETCH(QString, avail);
        QFETCH(QString, line);
        // File system type and mount point do not appear in the expected lines, so any values
        // serve here.
        DfRow r = row(device, QStringLiteral("ext4"), QStringLiteral("/"));
        r.size = size;
        r.avail = avail;
        QCOMPARE(vellora::volume_line(r, uuid), line);
    }

    void example_line_has_57_characters()
    {
        const QString line = vellora::volume_line(row("/dev/sda1", "ext4", "/"), QStringLiteral("A1B2-C3D4"));
        QCOMPARE(line.size(), 57);
    }

    void listed_df_rows_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QList<DfRow>>("rows");

        const QString heading = QStringLiteral("Filesystem Type Size Used Avail Use% Mounted on\n");
        QTest::newRow("empty") << QString() << QList<DfRow>();
        QTest::newRow("heading only") << heading << QList<DfRow>();
        QTest::newRow("heading without line feed") << heading.trimmed() << QList<DfRow>();
        // The tmpfs row goes by its type, /boot/efi by its mount point, and the other two lines
        // for want of fields. The order sdb1, sda2, sdc1 shows that nothing is sorted, and the
        // last row counts although no line feed ends it.
        QTest::newRow("rows in df order, filtered, short lines skipped")
            << heading
                + "/dev/sdb1 ext4 50G 30G 20G 60% /srv\n"
                  "tmpfs tmpfs 50G 30G 20G 60% /mnt/ram\n"
                  "/dev/sda1 vfat 50G 30G 20G 60% /boot/efi\n"
                  "broken line\n"
                  "\n"
                  "/dev/sda2 ext4 50G 30G 20G 60% /\n"
                  "/dev/sdc1 exfat 50G 30G 20G 60% /media/user/My Passport"
            << QList<DfRow>{row("/dev/sdb1", "ext4", "/srv"), row("/dev/sda2", "ext4", "/"),
                            row("/dev/sdc1", "exfat", "/media/user/My Passport")};
        // The heading is recognised by position, not by content, so even a well-formed row is
        // dropped when it comes first.
        QTest::newRow("a data row in the first line is the heading") << "/dev/sda2 ext4 50G 30G 20G 60% /\n"
                                                                     << QList<DfRow>();
    }

    void listed_df_rows()
    {
        QFETCH(QString, output);
        QFETCH(QList<DfRow>, rows);
        QCOMPARE(vellora::listed_df_rows(output), rows);
    }
};

QTEST_GUILESS_MAIN(TestVolumeRows)
#include "tst_volume_rows.moc"
