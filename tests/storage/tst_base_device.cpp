/*
 * Checks how a mount point or device path is traced to the drive beneath it. In the table-driven
 * test, fake findmnt and lsblk scripts stand in for the tools: the scripts are written first, the
 * lookup runs, and then its result and the recorded arguments are compared. The last test sets up
 * no fakes and compares the lookup on the running system with an answer taken from sysfs. A
 * separate small test covers the existence check on files and links.
 */
#include "storage/device_lookup.h"
#include "support/fake_tools.h"
#include "ui/vellora_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using vellora::VelloraApp;
using vellora::test::FakeTools;

// Device path -> what the fake `lsblk --nodeps -no PKNAME` prints for it.
using Parents = QList<QPair<QString, QString>>;

namespace {

// Fake findmnt printing the source as the real one does: a btrfs subvolume
// or bind mount gets its file system root in brackets unless --nofsroot.
const QByteArray FINDMNT_SCRIPT = R"(source=$(cat "$FAKE_DIR/findmnt.source")
for a; do [ "$a" = --nofsroot ] && source=${source%%\[*}; done
printf '%s\n' "$source"
)";

// Fake lsblk answering PKNAME like the real one: first the device's own
// parent, then, unless --nodeps, one line for each of its children (the
// devices whose parent it is). Unknown devices get the real tool's message.
QByteArray lsblk_script(const Parents &parents)
{
    // The first loop looks for --nodeps at any position. The second does nothing but leave the
    // last argument in dev, so the device must come last on the command line.
    QByteArray script = "nodeps=\nfor a; do [ \"$a\" = --nodeps ] && nodeps=1; done\n"
                        "for dev; do :; done\ncase \"$dev\" in\n";
    // Each pair becomes one branch of the shell's case. Its first line prints the device's own
    // parent, which for a whole disk is an empty line.
    for (const auto &[dev, parent] : parents) {
        // Single quotes keep the shell from expanding the names and let a line feed through, so
        // the parent "sda1\nsdb1" comes out as two lines. A name with a single quote in it would
        // break the script.
        script += "'" + dev.toUtf8() + "') printf '%s\\n' '" + parent.toUtf8() + "'\n";
        const QString name = dev.section('/', -1);
        for (const auto &[child, child_parent] : parents) {
            // With children sda1 and sda2, /dev/sda prints an empty line and then "sda" twice
            // unless --nodeps is given. A caller that leaves the option out therefore gets more
            // than the parent.
            if (child_parent == name)
                script += "  [ -n \"$nodeps\" ] || printf '%s\\n' '" + name.toUtf8() + "'\n";
        }
        script += "  ;;\n";
    }
    // The catch-all must come last, as case takes the first pattern that matches.
    script += "*) echo \"lsblk: $dev: not a block device\" >&2; exit 32 ;;\nesac\n";
    return script;
}

// Both ends are included: chain(0, 7) gives the eight paths /dev/d0 to /dev/d7.
QStringList chain(int from, int to)
{
    QStringList devices;
    for (int i = from; i <= to; ++i)
        devices << QStringLiteral("/dev/d%1").arg(i);
    return devices;
}

// The whole disk behind "/" worked out from sysfs alone: the block device of
// the root directory, from a partition up to its disk, from a mapping down to
// its single underlying device, until neither applies.
QString root_disk_from_sysfs()
{
    struct stat st {};
    // Major number 0 marks a file system without a block device number of its own, such as tmpfs
    // or btrfs. Sysfs has no entry to start from then, and the caller skips its test.
    if (::stat("/", &st) != 0 || major(st.st_dev) == 0)
        return {};
    // The entry, such as 8:2, is a symbolic link. It has to be resolved, because a partition's
    // directory lies inside its disk's directory just in the real device tree. A missing entry
    // resolves to an empty string and the loop does not run.
    QString dir = QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev)))
                      .canonicalFilePath();
    for (int guard = 0; !dir.isEmpty() && guard < 16; ++guard) {
        // The kernel puts a file named "partition" in the directories of partitions. From
        // .../sda/sda2 one step up leads to .../sda, which is then examined afresh.
        if (QFileInfo::exists(dir + "/partition")) {
            dir = QFileInfo(dir).path();
            continue;
        }
        // slaves holds links to the devices that a mapping is built on. For a plain disk the list
        // is empty, which ends the loop with dir still on that disk.
        const QStringList slaves = QDir(dir + "/slaves").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (slaves.size() != 1)
            break;
        // The entry is a kernel name such as dm-0 or sda3. /sys/class/block has links for disks,
        // partitions and mappings alike, so the next round can start from any of them.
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
    QTest::addColumn<Parents>("parents");
    QTest::addColumn<QStringList>("existing"); // "*": every path exists
    QTest::addColumn<QString>("expected");     // empty: absent
    QTest::addColumn<QStringList>("lsblk_asked");

    // findmnt names /dev/sda2, lsblk gives the parent sda, and /dev/sda then has none, so the walk
    // ends there. The sibling sda1 is listed so that the fake has children to print if --nodeps is
    // missing.
    QTest::newRow("partition") << "/" << "/dev/sda2"
                               << Parents{{"/dev/sda1", "sda"}, {"/dev/sda2", "sda"}, {"/dev/sda", ""}}
                               << QStringList{"/dev/sda2", "/dev/sda"} << "/dev/sda"
                               << QStringList{"/dev/sda2", "/dev/sda"};
    // Cutting trailing digits off the name would give "nvme0n1p", so the parent has to come from
    // lsblk.
    QTest::newRow("nvme partition") << "/home" << "/dev/nvme0n1p1"
                                    << Parents{{"/dev/nvme0n1p1", "nvme0n1"}, {"/dev/nvme0n1p2", "nvme0n1"},
                                               {"/dev/nvme0n1", ""}}
                                    << QStringList{"/dev/nvme0n1p1", "/dev/nvme0n1"} << "/dev/nvme0n1"
                                    << QStringList{"/dev/nvme0n1p1", "/dev/nvme0n1"};
    QTest::newRow("whole disk without partitions") << "/data" << "/dev/sdb" << Parents{{"/dev/sdb", ""}}
                                                   << QStringList{"/dev/sdb"} << "/dev/sdb"
                                                   << QStringList{"/dev/sdb"};
    QTest::newRow("device path skips findmnt") << "/dev/sdb1" << ""
                                               << Parents{{"/dev/sdb1", "sdb"}, {"/dev/sdb2", "sdb"}, {"/dev/sdb", ""}}
                                               << QStringList{"/dev/sdb1", "/dev/sdb"} << "/dev/sdb"
                                               << QStringList{"/dev/sdb1", "/dev/sdb"};
    // Every path exists here, so the source is turned down for not being a device path, and lsblk
    // is not asked at all.
    QTest::newRow("network source") << "/mnt/nas" << "nas.local:/export" << Parents{} << QStringList{"*"} << ""
                                    << QStringList{};
    QTest::newRow("virtual file system") << "/proc" << "proc" << Parents{} << QStringList{"*"} << ""
                                         << QStringList{};
    QTest::newRow("findmnt prints nothing") << "/gone" << "" << Parents{} << QStringList{"*"} << ""
                                            << QStringList{};
    // With no parents given, the fake has just its failing branch. The device exists, but a failed
    // query still yields no drive.
    QTest::newRow("lsblk error message") << "/dev/sdz" << "" << Parents{} << QStringList{"/dev/sdz"} << ""
                                         << QStringList{"/dev/sdz"};
    // Two parents mean there is no single drive to name. The walk stops without following either.
    QTest::newRow("several parents") << "/srv/raid" << "/dev/md0" << Parents{{"/dev/md0", "sda1\nsdb1"}}
                                     << QStringList{"*"} << "" << QStringList{"/dev/md0"};
    // PKNAME is a kernel name, so the step below /dev/mapper/vg-root is /dev/dm-0, and four
    // queries are needed to reach the disk.
    QTest::newRow("lvm on luks on a partition")
        << "/" << "/dev/mapper/vg-root"
        << Parents{{"/dev/mapper/vg-root", "dm-0"}, {"/dev/mapper/vg-swap", "dm-0"},
                   {"/dev/dm-0", "sda3"}, {"/dev/sda1", "sda"}, {"/dev/sda2", "sda"}, {"/dev/sda3", "sda"},
                   {"/dev/sda", ""}}
        << QStringList{"/dev/mapper/vg-root", "/dev/dm-0", "/dev/sda3", "/dev/sda"} << "/dev/sda"
        << QStringList{"/dev/mapper/vg-root", "/dev/dm-0", "/dev/sda3", "/dev/sda"};
    // The fake removes "[/@rootfs]" when it sees --nofsroot. Without that option the bracketed
    // text would reach lsblk and the expected calls would not match.
    QTest::newRow("btrfs subvolume") << "/" << "/dev/sda2[/@rootfs]"
                                     << Parents{{"/dev/sda1", "sda"}, {"/dev/sda2", "sda"}, {"/dev/sda", ""}}
                                     << QStringList{"/dev/sda2", "/dev/sda"} << "/dev/sda"
                                     << QStringList{"/dev/sda2", "/dev/sda"};
    // lsblk names sda, but /dev/sda does not exist, so it is neither queried nor returned.
    QTest::newRow("parent without a node") << "/" << "/dev/sda2" << Parents{{"/dev/sda2", "sda"}}
                                           << QStringList{"/dev/sda2"} << "" << QStringList{"/dev/sda2"};
    // The source itself is queried before its existence matters, hence one lsblk call. It has no
    // parent and would be the result, but a path that does not exist is not returned.
    QTest::newRow("source without a node") << "/stale" << "/dev/sdq" << Parents{{"/dev/sdq", ""}} << QStringList{}
                                           << "" << QStringList{"/dev/sdq"};
    // d0 to d11 each have the next device as parent. The walk stops after eight queries, d0 to d7,
    // and returns the device reached by then, d8, instead of nothing.
    Parents endless;
    for (int i = 0; i < 12; ++i)
        endless << qMakePair(QStringLiteral("/dev/d%1").arg(i), QStringLiteral("d%1").arg(i + 1));
    QTest::newRow("chain longer than the bound") << "/dev/d0" << "" << endless << QStringList{"*"} << "/dev/d8"
                                                 << chain(0, 7);
    // The mount point must reach findmnt as one unchanged argument. Passed through a shell, the
    // quotes would be consumed and $(x) would be run.
    QTest::newRow("blank and quotes in the mount point")
        << "/media/u/My \"Disk\" it's; $(x)" << "/dev/sdc1" << Parents{{"/dev/sdc1", "sdc"}, {"/dev/sdc", ""}}
        << QStringList{"/dev/sdc1", "/dev/sdc"} << "/dev/sdc" << QStringList{"/dev/sdc1", "/dev/sdc"};
}

void TestBaseDevice::resolves_mount_point_to_drive()
{
    QFETCH(QString, any_path);
    QFETCH(QString, findmnt_source);
    QFETCH(Parents, parents);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QFETCH(QStringList, lsblk_asked);

    // Declared before app, so the fake environment is in place when app is built and is restored
    // after app is gone.
    FakeTools tools;
    tools.write_file("findmnt.source", findmnt_source.toUtf8());
    tools.script("findmnt", FINDMNT_SCRIPT);
    tools.script("lsblk", lsblk_script(parents));
    VelloraApp app;
    // Replaces the check on real device nodes, so that the result does not depend on the disks of
    // the machine running the test.
    app.device_exists = [existing](const QString &path) {
        return existing == QStringList{"*"} || existing.contains(path);
    };

    const std::optional<QString> base = app.resolve_base_device(any_path);

    QCOMPARE(base.value_or(QString()), expected);
    // The comparison above treats an absent result and an empty string alike. This one demands
    // that a failed lookup holds no value.
    QCOMPARE(base.has_value(), !expected.isEmpty());
    if (any_path.startsWith("/dev/")) {
        QCOMPARE(tools.call_count("findmnt"), 0);
    } else {
        QCOMPARE(tools.call_count("findmnt"), 1);
        QCOMPARE(tools.args("findmnt", 1),
                 (QStringList{"-n", "--nofsroot", "-o", "SOURCE", "--target", any_path}));
    }
    // Checking the count first catches surplus queries, which the loop below would not see.
    // Recorded calls are numbered from 1, the list from 0.
    QCOMPARE(tools.call_count("lsblk"), lsblk_asked.size());
    for (int i = 0; i < lsblk_asked.size(); ++i)
        QCOMPARE(tools.args("lsblk", i + 1), (QStringList{"--nodeps", "-no", "PKNAME", lsblk_asked[i]}));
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
    // "gone" is not created, so this link points nowhere. Such a link has to count as missing,
    // because existence is judged by the target.
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));

    QCOMPARE(vellora::device_node_exists(dir.filePath(name)), exists);
}

void TestBaseDevice::root_resolves_to_real_disk()
{
    // An empty answer means sysfs offers nothing to compare with, so the test is skipped rather
    // than failed.
    const QString expected = root_disk_from_sysfs();
    if (expected.isEmpty())
        QSKIP("the root file system is not on a block device here");
    VelloraApp app; // the real tools and the real existence test

    QCOMPARE(app.resolve_base_device("/").value_or(QString()), expected);
}

QTEST_MAIN(TestBaseDevice)
#include "tst_base_device.moc"
