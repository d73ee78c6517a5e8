/*
 * Builds a real partitioned disk out of an image file by running the system's own tools in order:
 * sfdisk, losetup, partx, then mkfs.ext4 and mount for each partition. The first step that fails
 * ends the set-up, and its message becomes failure. The destructor takes down whatever disk and
 * mount_points record, so it also cleans up after a set-up that stopped halfway.
 */
#include "support/loop_disk.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace vellora::test {

namespace {

constexpr qint64 PARTITION_MIB = 16;

// rc is -1 when the program could not start, timed out or crashed, so a check for rc != 0 covers
// these too.
struct Run {
    int rc = -1;
    QString out; // stdout then stderr
};

// Generous: mkfs on a machine under heavy load.
Run run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted())
        return {-1, program + QStringLiteral(": ") + process.errorString()};
    process.write(input);
    // Ends the program's input; sfdisk reads its table from there up to the end.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {-1, program + QStringLiteral(" timed out")};
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, out};
}

// Looks every 50 ms for up to 30 s, and once more at the end so that a node appearing late still
// counts.
bool wait_for_node(const QString &path)
{
    const QDeadlineTimer deadline(30000);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(50);
    return QFile::exists(path);
}

} // namespace

QString loop_disks_unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root to attach and mount loop devices");
    if (!QFile::exists(QStringLiteral("/dev/loop-control")))
        return QStringLiteral("needs loop devices (/dev/loop-control is missing)");
    for (const char *name : {"sfdisk", "losetup", "partx", "mkfs.ext4", "mount", "umount"}) {
        // The second search covers the sbin folders, which may not be on PATH.
        if (QStandardPaths::findExecutable(name).isEmpty()
            && QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"}).isEmpty())
            return QStringLiteral("needs %1 (fdisk, util-linux, e2fsprogs)").arg(name);
    }
    return {};
}

LoopDisk::LoopDisk(int partition_count)
{
    failure = folder.isValid() ? set_up(partition_count) : QStringLiteral("cannot create a folder for the image");
}

QString LoopDisk::set_up(int partition_count)
{
    const QString image = folder.filePath(QStringLiteral("disk.img"));
    QFile file(image);
    // The 2 MiB on top hold the table and the gap before the first partition: two partitions make
    // 34 MiB.
    if (!file.open(QIODevice::WriteOnly) || !file.resize((partition_count * PARTITION_MIB + 2) << 20))
        return QStringLiteral("cannot create ") + image;
    file.close();
    QByteArray table = "label: dos\n";
    for (int i = 0; i < partition_count; ++i)
        table += "size=" + QByteArray::number(PARTITION_MIB) + "MiB, type=83\n";
    if (const Run r = run("sfdisk", {"-q", image}, table); r.rc != 0)
        return "sfdisk: " + r.out;
    const Run attach = run("losetup", {"-f", "--show", "-P", image});
    if (attach.rc != 0)
        return "losetup: " + attach.out;
    // Set right after attaching, so the destructor detaches the device even if a later step fails.
    disk = attach.out.trimmed();
    // Without udev the kernel may not read the table itself; partx says so
    // when it already did, which is no failure.
    run("partx", {"-a", disk});
    for (int i = 1; i <= partition_count; ++i) {
        const QString partition = disk + QStringLiteral("p") + QString::number(i);
        if (!wait_for_node(partition))
            return QStringLiteral("no device appeared for ") + partition;
        partitions << partition;
        if (const Run r = run("mkfs.ext4", {"-q", "-F", partition}); r.rc != 0)
            return "mkfs.ext4: " + r.out;
        const QString mount_point = folder.filePath(QStringLiteral("partition %1").arg(i));
        if (!QDir().mkpath(mount_point))
            return QStringLiteral("cannot create ") + mount_point;
        if (const Run r = run("mount", {partition, mount_point}); r.rc != 0)
            return "mount: " + r.out;
        // Added only after a successful mount, so the destructor unmounts nothing else.
        mount_points << mount_point;
    }
    return {};
}

LoopDisk::~LoopDisk()
{
    // Unmounting comes before detaching, as a mounted partition keeps the device busy; -l detaches
    // a busy mount lazily. The folder member deletes the image after this body has run.
    for (const QString &mount_point : mount_points) {
        if (run("umount", {mount_point}).rc != 0)
            run("umount", {"-l", mount_point});
    }
    if (!disk.isEmpty()) {
        run("partx", {"-d", disk});
        run("losetup", {"-d", disk});
    }
}

bool is_mounted(const QString &device)
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The blank ends the name, so /dev/loop1p1 does not match /dev/loop1p10.
    const QByteArray prefix = device.toLocal8Bit() + ' ';
    for (const QByteArray &line : table.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace vellora::test
