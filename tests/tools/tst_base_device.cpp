/*
 * Checks how a mount point or device path is traced to the whole disk beneath it. Most of it is
 * table-driven: each row gives the fake findmnt and lsblk their data through files in the scenario
 * folder, then compares both the disk found and the exact calls made. Two further tests leave the
 * fakes out: one tries the existence check on real files and links, the other compares the result
 * for "/" with a separate walk through sysfs.
 */
#include "support/fake_tools.h"
#include "tools/device_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using vellora::test::FakeTools;

namespace {

// Fake findmnt printing the source as the real one does: a btrfs subvolume
// or bind mount gets its file system root in brackets unless --nofsroot.
const QByteArray FINDMNT_SCRIPT = R"(source=$(cat "$FAKE_DIR/findmnt.source")
for a; do [ "$a" = --nofsroot ] && source=${source%%\[*}; done
printf '%s\n' "$source"
)";

// One machine's block devices as `lsblk -lno KNAME,PKNAME` lists them: a
// disk with LVM on LUKS on its third partition, a disk without partitions, a
// RAID 1 array with a partition (listed once per member), an NVMe drive.
const QByteArray LISTING = "sda       \n"
                           "sda1      sda\n"
                           "sda2      sda\n"
                           "sda3      sda\n"
                           "dm-0      sda3\n"
                           "dm-1      dm-0\n"
                           "dm-2      dm-0\n"
                           "sdb       \n"
                           "sdc       \n"
                           "sdc1      sdc\n"
                           "md0       sdc1\n"
                           "md0p1     md0\n"
                           "sdd       \n"
                           "sdd1      sdd\n"
                           "md0       sdd1\n"
                           "md0p1     md0\n"
                           "nvme0n1   \n"
                           "nvme0n1p1 nvme0n1\n"
                           "nvme0n1p2 nvme0n1\n";

// Fake lsblk: the table from lsblk.table for -l, the kernel name for -d
// (device-mapper names resolved, /dev/sdz rejected as the real tool does).
const QByteArray LSBLK_SCRIPT = R"(case "$1" in
-l*) cat "$FAKE_DIR/lsblk.table" ;;
-d*) for dev; do :; done
    case "$dev" in
    /dev/mapper/sda3_crypt) echo dm-0 ;;
    /dev/mapper/vg-root) echo dm-1 ;;
    /dev/mapper/vg-swap) echo dm-2 ;;
    /dev/sdz) echo "lsblk: $dev: not a block device" >&2; exit 32 ;;
    *) echo "${dev#/dev/}" ;;
    esac ;;
esac
)";

// A table where every device has one parent, longer than the climb goes.
QByteArray endless_chain()
{
    // Lists d0 under d1, d1 under d2 and so on up to d11 under d12, so a climb from d0 meets no
    // top within twelve steps.
    QByteArray table;
    for (int i = 0; i < 12; ++i)
        table += QByteArray("d") + QByteArray::number(i) + " d" + QByteArray::number(i + 1) + "\n";
    return table;
}

// The whole disk behind "/" worked out from sysfs alone: the block device of
// the root directory, from a partition up to its disk, from a mapping down to
// its single underlying device, until neither applies.
QString root_disk_from_sysfs()
{
    // Major number 0 marks a file system without a block device of its own, such as tmpfs or
    // overlay. The empty result makes the caller skip its test.
    struct stat st {};
    if (::stat("/", &st) != 0 || major(st.st_dev) == 0)
        return {};
    // The entry is a link named by numbers, such as 8:2; resolved, it is the device's real folder,
    // where a partition's folder lies inside that of its disk.
    QString dir = QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev)))
                      .canonicalFilePath();
    // The bound of 16 steps ends the walk in any case, and an empty path means that a link could
    // not be resolved.
    for (int guard = 0; !dir.isEmpty() && guard < 16; ++guard) {
        if (QFileInfo::exists(dir + "/partition")) {
            dir = QFileInfo(dir).path();
            continue;
        }
        // A plain disk has no slaves and a device built on several has more than one. Either way
        // there is no single device to go down to, so the walk ends here.
        const QStringList slaves = QDir(dir + "/slaves").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (slaves.size() != 1)
            break;
        // The slave may itself be a partition or another mapping, so its resolved folder goes
        // through the same checks again.
        dir = QFileInfo(QStringLiteral("/sys/class/block/") + slaves.first()).canonicalFilePath();
    }
    return dir.isEmpty() ? QString() : QStringLiteral("/dev/") + QFileInfo(dir).fileName();
}

} // namespace

class TestBaseDevice : public QObject {
    Q_OBJECT

private slots:
    void resolves_mount_point_to_drive_data();
    void resolves_mount_point_to_drive();
    void real_existence_test_data();
    void real_existence_test();
    void root_resolves_to_real_disk();
};

void TestBaseDevice::resolves_mount_point_to_drive_data()
{
    QTest::addColumn<QString>("any_path");
    QTest::addColumn<QString>("findmnt_source");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QStringList>("existing"); // "*": every path exists
    QTest::addColumn<QString>("expected");     // empty: absent
    QTest::addColumn<QString>("kname_of");     // empty: lsblk not run
    QTest::addColumn<bool>("table_read");

    const QStringList all{"*"};
    // Only the disk is listed as existing, so the row also shows that the lookup does not depend
    // on a node for the partition it starts from.
    QTest::newRow("partition") << "/"
                               << "/dev/sda2" << LISTING << QStringList{"/dev/sda"} << "/dev/sda"
                               << "/dev/sda2" << true;
    QTest::newRow("nvme partition") << "/home"
                                    << "/dev/nvme0n1p2" << LISTING << all << "/dev/nvme0n1"
                                    << "/dev/nvme0n1p2" << true;
    // sdb has no parent in the listing, so the climb ends where it began.
    QTest::newRow("whole disk without partitions") << "/data"
                                                   << "/dev/sdb" << LISTING << all << "/dev/sdb"
                                                   << "/dev/sdb" << true;
    QTest::newRow("device path skips findmnt") << "/dev/sda1"
                                               << "" << LISTING << all << "/dev/sda"
                                               << "/dev/sda1" << true;
    // The source is no device path, so the lookup must stop before lsblk; the next two rows stop
    // at the same point.
    QTest::newRow("network source") << "/mnt/nas"
                                    << "nas.local:/export" << LISTING << all << ""
                                    << "" << false;
    QTest::newRow("virtual file system") << "/proc"
                                         << "proc" << LISTING << all << ""
                                         << "" << false;
    QTest::newRow("findmnt prints nothing") << "/gone"
                                            << "" << LISTING << all << ""
                                            << "" << false;
    // The fake exits with 32 when asked for the kernel name. That one call is all that is
    // expected, as without a name the table is of no use.
    QTest::newRow("lsblk rejects the device") << "/dev/sdz"
                                              << "" << LISTING << all << ""
                                              << "/dev/sdz" << false;
    // The climb takes three steps: dm-1 to dm-0, to sda3, to sda.
    QTest::newRow("lvm on luks on a partition")
        << "/"
        << "/dev/mapper/vg-root" << LISTING << QStringList{"/dev/sda"} << "/dev/sda"
        << "/dev/mapper/vg-root" << true;
    QTest::newRow("mapper name given") << "/dev/mapper/sda3_crypt"
                                       << "" << LISTING << all << "/dev/sda"
                                       << "/dev/mapper/sda3_crypt" << true;
    // md0 is listed under both sdc1 and sdd1, so no single drive stands for it and the result is
    // absent.
    QTest::newRow("raid array") << "/srv/raid"
                                << "/dev/md0" << LISTING << all << ""
                                << "/dev/md0" << true;
    // md0p1 is listed twice, but under the same parent; the absent result comes from the two
    // parents of md0, one step further up.
    QTest::newRow("partition of a raid array") << "/srv/raid"
                                               << "/dev/md0p1" << LISTING << all << ""
                                               << "/dev/md0p1" << true;
    // The fake strips the brackets only when given --nofsroot. Without that option lsblk would be
    // asked for "/dev/sda2[/@rootfs]".
    QTest::newRow("btrfs subvolume") << "/"
                                     << "/dev/sda2[/@rootfs]" << LISTING << all << "/dev/sda"
                                     << "/dev/sda2" << true;
    // Every device on the way exists except /dev/sda, where the climb ends, so the result is
    // absent and not the last node that exists.
    QTest::newRow("drive without a node")
        << "/"
        << "/dev/mapper/vg-root" << LISTING << QStringList{"/dev/mapper/vg-root", "/dev/dm-1", "/dev/dm-0", "/dev/sda3"}
        << ""
        << "/dev/mapper/vg-root" << true;
    // The climb stops after eight steps, from d0 to d8, and gives the device reached there,
    // although the table goes on.
    QTest::newRow("chain longer than the bound") << "/dev/d0"
                                                 << "" << endless_chain() << all << "/dev/d8"
                                                 << "/dev/d0" << true;
    // The path must reach findmnt as one unchanged argument, which the argument check in the test
    // compares literally.
    QTest::newRow("blank and quotes in the mount point") << "/media/u/My \"Disk\" it's; $(x)"
                                                         << "/dev/nvme0n1p1" << LISTING << all << "/dev/nvme0n1"
                                                         << "/dev/nvme0n1p1" << true;
}

void TestBaseDevice::resolves_mount_point_to_drive()
{
    QFETCH(QString, any_path);
    QFETCH(QString, findmnt_source);
    QFETCH(QByteArray, table);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QFETCH(QString, kname_of);
    QFETCH(bool, table_read);

    FakeTools tools;
    tools.write_file("findmnt.source", findmnt_source.toUtf8());
    tools.write_file("lsblk.table", table);
    tools.script("findmnt", FINDMNT_SCRIPT);
    tools.script("lsblk", LSBLK_SCRIPT);
    // The lookup gets this in place of the real existence check, so the rows do not depend on the
    // disks of the machine running them.
    const auto exists = [existing](const QString &path) {
        return existing == QStringList{"*"} || existing.contains(path);
    };

    const std::optional<QString> base = vellora::find_base_device(any_path, exists);

    QCOMPARE(base.value_or(QString()), expected);
    // The comparison above cannot tell an absent result from a present but empty one; this one
    // can.
    QCOMPARE(base.has_value(), !expected.isEmpty());
    if (any_path.startsWith("/dev/")) {
        QCOMPARE(tools.call_count("findmnt"), 0);
    } else {
        QCOMPARE(tools.call_count("findmnt"), 1);
        QCOMPARE(tools.args("findmnt", 1), (QStringList{"-n", "--nofsroot", "-o", "SOURCE", "--mountpoint", any_path}));
    }
    // No call without a device to ask about, one when lsblk rejects it, and two when the name is
    // followed by the table.
    QCOMPARE(tools.call_count("lsblk"), kname_of.isEmpty() ? 0 : table_read ? 2 : 1);
    if (!kname_of.isEmpty())
        QCOMPARE(tools.args("lsblk", 1), (QStringList{"-dno", "KNAME", kname_of}));
    if (table_read)
        QCOMPARE(tools.args("lsblk", 2), (QStringList{"-lno", "KNAME,PKNAME"}));
}

void TestBaseDevice::real_existence_test_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");

    QTest::newRow("file") << "node" << true;
    QTest::newRow("link to a file") << "link" << true;
    QTest::newRow("dangling link") << "dangling" << false;
    QTest::newRow("nothing") << "missing" << false;
}

void TestBaseDevice::real_existence_test()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile node(dir.filePath("node"));
    QVERIFY(node.open(QIODevice::WriteOnly));
    node.close();
    QVERIFY(QFile::link(dir.filePath("node"), dir.filePath("link")));
    // The target is never created, so the link itself exists but leads nowhere, and must count as
    // missing.
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));

    QCOMPARE(vellora::device_node_exists(dir.filePath(name)), exists);
}

void TestBaseDevice::root_resolves_to_real_disk()
{
    // Worked out without findmnt or lsblk, so a mistake in reading their output cannot show up on
    // both sides of the comparison.
    const QString expected = root_disk_from_sysfs();
    if (expected.isEmpty())
        QSKIP("the root file system is not on a block device here");
    // The real tools and the real existence test.
    QCOMPARE(vellora::find_base_device("/").value_or(QString()), expected);
}

QTEST_MAIN(TestBaseDevice)
#include "tst_base_device.moc"
