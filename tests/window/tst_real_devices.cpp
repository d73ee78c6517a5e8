// The volume list, the drive lookup and the drive report on real loop
// devices, through the real df, blkid, findmnt, lsblk, sudo and smartctl.
// Needs root and loop devices; skipped with a reason otherwise.
#include "tools/password_store.h"
#include "window/vellora_app.h"
#include "window/view_text.h"
#include "window/volume_list.h"
#include "window_access.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using vellora::VelloraApp;
using vellora::test::mount_point_of;
using vellora::test::shown_lines;
using vellora::test::widget;

namespace {

// Every run works below this folder, in a sub-folder named by its pid, so a
// crashed run's leftovers can be told from a run still going.
const QString WORK_ROOT = QStringLiteral("/tmp/vellora-real-devices");
// A blank, a single quote and a command substitution: all must reach the
// tools as one argument and never reach a shell.
const QString PARTITION_MOUNT = QStringLiteral("part ition's $(touch x)");
const QString WHOLE_DISK_MOUNT = QStringLiteral("whole disk");
const QString PARTITIONED_IMAGE = QStringLiteral("partitioned.img");
const QString WHOLE_DISK_IMAGE = QStringLiteral("whole.img");
const QString DEAD_FUSE_MOUNT = QStringLiteral("dead-fuse");

// rc is -1 when the program did not start, timed out or was ended by a signal, so one test for rc
// == 0 covers every way to fail.
struct ToolRun {
    int rc = -1;
    QString out; // stdout and stderr, in that order
};

// Runs one program to its end and blocks meanwhile. The arguments go over as a list with no shell
// between, so blanks, quotes and "$(" in a path arrive unchanged.
ToolRun tool(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted())
        return {-1, process.errorString()};
    process.write(input);
    // Gives the child end of file on its input. sfdisk reads its script until then and would
    // otherwise sit there until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Reaps the killed child before the QProcess goes out of scope.
        process.waitForFinished();
        return {-1, program + QStringLiteral(" timed out")};
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // exitCode() means something only after a normal exit; a crash becomes -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, out};
}

// Drops the exit status: a command that fails gives its error text here, so callers check what
// they got before they rely on it.
QString tool_text(const QString &program, const QStringList &args)
{
    return tool(program, args).out.trimmed();
}

// The size is set without writing data, so where the file system supports sparse files the image
// takes up hardly any space until it is formatted.
bool make_image(const QString &path, qint64 size)
{
    QFile image(path);
    return image.open(QIODevice::WriteOnly) && image.resize(size);
}

// Signal 0 delivers nothing and only asks whether the process exists. EPERM means that it does but
// belongs to somebody else. The pid > 0 test matters because kill() takes 0 and negative numbers
// as process groups, not as one process.
bool process_alive(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Unmounts, detaches and deletes everything one run set up below dir.
void remove_run(const QString &dir)
{
    // Mounts go before the loop devices and the folder: a mounted device is still in use, and the
    // recursive delete at the end would walk into whatever is mounted there.
    for (const QString &mount : {PARTITION_MOUNT, WHOLE_DISK_MOUNT, DEAD_FUSE_MOUNT}) {
        const QString path = dir + QLatin1Char('/') + mount;
        // A busy mount is taken out of the tree lazily instead. Failures are ignored, because
        // after a set-up that stopped half-way, or a test that has already unmounted, some of
        // these paths are no mounts.
        if (tool(QStringLiteral("umount"), {path}).rc != 0)
            tool(QStringLiteral("umount"), {QStringLiteral("-l"), path});
    }
    for (const QString &image : {PARTITIONED_IMAGE, WHOLE_DISK_IMAGE}) {
        const QString path = dir + QLatin1Char('/') + image;
        // The set-up may have stopped before it made this image.
        if (!QFile::exists(path))
            continue;
        // "/dev/loop3: []: (/tmp/...)": the device comes first.
        const QStringList attached = tool_text(QStringLiteral("losetup"), {QStringLiteral("-j"), path})
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // There is one line for each loop device attached to the image, and none if it is not
        // attached.
        for (const QString &line : attached) {
            const QString device = line.section(QLatin1Char(':'), 0, 0);
            // The partition devices go before the disk they lie on. The whole-disk image has none;
            // that failure is ignored.
            tool(QStringLiteral("partx"), {QStringLiteral("-d"), device});
            tool(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
        }
    }
    QDir(dir).removeRecursively();
}

// Runs of this test that died before their own clean-up.
void remove_leftovers()
{
    const QDir root(WORK_ROOT);
    // A root folder that does not exist yet gives an empty list, so the first run has nothing to
    // do.
    for (const QString &entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool is_pid = false;
        const pid_t pid = entry.toInt(&is_pid);
        // Names that are no number are left alone, and so is the folder of another live process. A
        // folder with our own pid is cleared: this runs before the current run makes its folder,
        // so it must stem from a dead run whose pid was given out again.
        if (!is_pid || (pid != ::getpid() && process_alive(pid)))
            continue;
        remove_run(root.filePath(entry));
    }
}

// A FUSE mount whose server is gone, as after a crashed sshfs: once the
// /dev/fuse end is closed the kernel answers every access with "Transport
// endpoint is not connected". Returns why it could not be made, or empty.
QString mount_dead_fuse(const QString &at)
{
    // O_CLOEXEC keeps the descriptor out of child processes; a copy in one of them would hold the
    // connection open after the close below.
    const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("cannot open /dev/fuse: ") + QString::fromLocal8Bit(std::strerror(errno));
    // The kernel is told which descriptor is the server's end. rootmode is octal, and 40000 is the
    // file type of a folder.
    const QByteArray options = QStringLiteral("fd=%1,rootmode=40000,user_id=0,group_id=0").arg(fd).toLatin1();
    const int rc = ::mount("vellora-test", QFile::encodeName(at).constData(), "fuse.vellora-test", MS_NOSUID | MS_NODEV,
                           options.constData());
    // Saved before close(), which may overwrite errno.
    const int mount_errno = errno;
    ::close(fd);
    if (rc != 0)
        return QStringLiteral("cannot mount FUSE: ") + QString::fromLocal8Bit(std::strerror(mount_errno));
    return {};
}

// Returns the first tool that cannot be found, or an empty string when all are there.
QString missing_tool()
{
    for (const char *name : {"sfdisk", "losetup", "partx", "mkfs.ext4", "mount", "umount", "df", "blkid", "findmnt",
                             "lsblk", "sudo", "smartctl"}) {
        // The search goes through PATH first and then the sbin folders, which PATH does not
        // contain on every system.
        if (QStandardPaths::findExecutable(name).isEmpty()
            && QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"}).isEmpty())
            return name;
    }
    return {};
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one set of mounts, so the
// order matters. unmounted_folder_gives_no_drive takes the whole disk off its mount point for
// good: tests that need that mount come before it, and mount_path_not_utf8_costs_only_its_row
// after it relies on the disk being free.
class TestRealDevices : public QObject {
    Q_OBJECT

public:
    // Also when the test case ends early, before its own clean-up.
    ~TestRealDevices() override
    {
        // cleanupTestCase empties run_dir once it has removed the folder, so the work is not done
        // twice.
        if (!run_dir.isEmpty())
            remove_run(run_dir);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void list_lines_carry_real_uuids_and_whole_mount_points();
    void lines_resolve_to_their_loop_disks();
    void drive_report_shows_the_real_tools_verbatim();
    void unmounted_folder_gives_no_drive();
    void mount_path_not_utf8_costs_only_its_row();
    void dead_fuse_mount_costs_only_its_row();

private:
    QString set_up();
    QString wait_for_node(const QString &path);
    // The list line whose mount point is mount, after a fresh listing.
    QString line_of(const QString &mount);

    // Empty until this run has a folder to remove, and again after the clean-up; both clean-up
    // paths go by that.
    QString run_dir;
    QString partition_mount;
    QString whole_mount;
    QString partitioned_disk; // /dev/loopN
    QString partition;        // /dev/loopNp1
    QString whole_disk;       // /dev/loopM
    // Empty until initTestCase has noted the folder to go back to.
    QString start_dir;
    std::unique_ptr<VelloraApp> app;
};

// The checks that only look come first, so a skipped run changes nothing on the system. A skip or
// failure here keeps the test functions from running.
void TestRealDevices::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("needs root to attach and mount loop devices");
    if (!QFile::exists(QStringLiteral("/dev/loop-control")))
        QSKIP("needs loop devices (/dev/loop-control is missing)");
    if (const QString name = missing_tool(); !name.isEmpty())
        QSKIP(qPrintable(QStringLiteral("needs %1 (fdisk, util-linux, e2fsprogs, smartmontools)").arg(name)));

    remove_leftovers();
    // Set before anything is created, so a set-up that fails half-way is still removed.
    run_dir = WORK_ROOT + QLatin1Char('/') + QString::number(::getpid());
    QVERIFY(QDir().mkpath(run_dir));
    const QString failure = set_up();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // Children inherit this folder: a shell that ran "$(touch x)" leaves x here.
    start_dir = QDir::currentPath();
    // Done before the app exists, so that whatever it starts already runs in this folder.
    QVERIFY(QDir::setCurrent(run_dir));
    // sudo asks root for no password, so any text will do.
    vellora::set_sudo_password(QStringLiteral("not needed by root"));
    app = std::make_unique<VelloraApp>();
}

// Builds two disks: one image with a partition table and a single ext4 partition, and one with
// ext4 straight on the disk. Both are mounted below run_dir. Returns the first failure as text, or
// an empty string; what was made up to then is left for remove_run.
QString TestRealDevices::set_up()
{
    const QString image = run_dir + QLatin1Char('/') + PARTITIONED_IMAGE;
    // 64 << 20 bytes are 64 MiB.
    if (!make_image(image, 64 << 20))
        return QStringLiteral("cannot create ") + image;
    // One partition from sector 2048 to the end of the disk. With sectors of 512 bytes it starts
    // at 1 MiB, which leaves 63 MiB of the 64.
    if (const ToolRun r = tool("sfdisk", {"-q", image}, "label: dos\nstart=2048, type=83\n"); r.rc != 0)
        return "sfdisk: " + r.out;
    // -f takes the first free loop device, so its name is not known beforehand; --show prints it,
    // and it is read from the output below.
    const ToolRun attach = tool("losetup", {"-f", "--show", "-P", image});
    if (attach.rc != 0)
        return "losetup: " + attach.out;
    partitioned_disk = attach.out.trimmed();
    // The kernel here does not scan the table itself; partx adds the partition.
    // It says so when the kernel already did, which is no failure.
    tool("partx", {"-a", partitioned_disk});
    // The node can appear some time after the partition was added. For /dev/loop3 the name waited
    // for is /dev/loop3p1.
    partition = wait_for_node(partitioned_disk + QStringLiteral("p1"));
    if (partition.isEmpty())
        return QStringLiteral("no partition device appeared for ") + partitioned_disk;
    if (const ToolRun r = tool("mkfs.ext4", {"-q", "-F", partition}); r.rc != 0)
        return "mkfs.ext4: " + r.out;

    const QString whole_image = run_dir + QLatin1Char('/') + WHOLE_DISK_IMAGE;
    if (!make_image(whole_image, 32 << 20))
        return QStringLiteral("cannot create ") + whole_image;
    // Formatted while it is still a plain file; -F makes mkfs.ext4 accept something that is no
    // block device.
    if (const ToolRun r = tool("mkfs.ext4", {"-q", "-F", whole_image}); r.rc != 0)
        return "mkfs.ext4: " + r.out;
    // No -P here: the image has no partition table, and the disk itself is what gets mounted.
    const ToolRun whole = tool("losetup", {"-f", "--show", whole_image});
    if (whole.rc != 0)
        return "losetup: " + whole.out;
    whole_disk = whole.out.trimmed();

    partition_mount = run_dir + QLatin1Char('/') + PARTITION_MOUNT;
    whole_mount = run_dir + QLatin1Char('/') + WHOLE_DISK_MOUNT;
    for (const auto &[device, mount] : {std::pair{partition, partition_mount}, std::pair{whole_disk, whole_mount}}) {
        if (!QDir().mkpath(mount))
            return QStringLiteral("cannot create ") + mount;
        if (const ToolRun r = tool("mount", {device, mount}); r.rc != 0)
            return "mount: " + r.out;
    }
    return {};
}

// Looks every 50 ms for up to 10 seconds. The last check also catches a node that appeared just as
// the time ran out.
QString TestRealDevices::wait_for_node(const QString &path)
{
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(50);
    return QFile::exists(path) ? path : QString();
}

void TestRealDevices::cleanupTestCase()
{
    // The app goes first, while the password, the current folder and the mounts it works with are
    // still there.
    app.reset();
    vellora::set_sudo_password(QString());
    // Leave run_dir before it is deleted, or the process would be left in a folder that no longer
    // exists.
    if (!start_dir.isEmpty())
        QDir::setCurrent(start_dir);
    if (!run_dir.isEmpty())
        remove_run(run_dir);
    run_dir.clear();
}

// Lists anew on each call and returns an empty string if no line has exactly this mount point. The
// lines are read right after list_volumes() with no wait, so the listing has to be complete when
// that call returns.
QString TestRealDevices::line_of(const QString &mount)
{
    vellora::test::widget<vellora::VolumeList>(*app, QStringLiteral("volume_list"))->list_volumes();
    for (const QString &line : shown_lines(*app)) {
        if (mount_point_of(*app, line) == mount)
            return line;
    }
    return {};
}

void TestRealDevices::list_lines_carry_real_uuids_and_whole_mount_points()
{
    for (const auto &[device, mount] : {std::pair{partition, partition_mount}, std::pair{whole_disk, whole_mount}}) {
        const QString uuid = tool_text("blkid", {"-s", "UUID", "-o", "value", device});
        // A UUID has 32 hex digits and 4 hyphens. The length also catches an error message, which
        // tool_text would return in its place.
        QVERIFY2(uuid.size() == 36, qPrintable(device + ": " + uuid));
        const QString line = line_of(mount);
        QVERIFY2(!line.isEmpty(),
                 qPrintable(mount + " is not listed; output: " + widget<QTextEdit>(*app, "output_box")->toPlainText()));
        // The blank ends the device name: without it, /dev/loop1 would also match a line for
        // /dev/loop1p1 or /dev/loop10.
        QVERIFY2(line.startsWith(device + QLatin1Char(' ')), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral(" [UUID:") + uuid + QStringLiteral("] ")), qPrintable(line));
        QCOMPARE(mount_point_of(*app, line), mount);
        // The row in the list box must carry the same text as the line, since later tests find the
        // row by it.
        QVERIFY(!widget<QListWidget>(*app, "volumes_box")->findItems(line, Qt::MatchExactly).isEmpty());
    }
    QVERIFY2(!QFile::exists(run_dir + QStringLiteral("/x")), "a shell ran the mount point's $(touch x)");
}

// Three ways in: a mount on a partition leads to the disk above it, a mount on a bare disk to that
// disk, and a partition's own device path to its disk, as from /dev/loop3p1 to /dev/loop3.
void TestRealDevices::lines_resolve_to_their_loop_disks()
{
    QCOMPARE(vellora::test::widget<vellora::VolumeList>(*app, QStringLiteral("volume_list"))
                 ->resolve_base_device(mount_point_of(*app, line_of(partition_mount))),
             partitioned_disk);
    QCOMPARE(vellora::test::widget<vellora::VolumeList>(*app, QStringLiteral("volume_list"))
                 ->resolve_base_device(mount_point_of(*app, line_of(whole_mount))),
             whole_disk);
    QCOMPARE(
        vellora::test::widget<vellora::VolumeList>(*app, QStringLiteral("volume_list"))->resolve_base_device(partition),
        partitioned_disk);
    QVERIFY2(!QFile::exists(run_dir + QStringLiteral("/x")), "a shell ran the mount point's $(touch x)");
}

void TestRealDevices::drive_report_shows_the_real_tools_verbatim()
{
    for (const auto &[disk, mount] :
         {std::pair{partitioned_disk, partition_mount}, std::pair{whole_disk, whole_mount}}) {
        const QString line = line_of(mount);
        QVERIFY2(!line.isEmpty(), qPrintable(mount));
        auto *volumes_box = widget<QListWidget>(*app, "volumes_box");
        auto *smart_box = widget<QTextEdit>(*app, "smart_box");
        auto *output_box = widget<QTextEdit>(*app, "output_box");
        // Emptied after line_of, which lists anew and may write to the output box; from here on,
        // text in it can only come from the report.
        smart_box->clear();
        output_box->clear();
        volumes_box->setCurrentItem(volumes_box->findItems(line, Qt::MatchExactly).first());
        // The report arrives later, through the event loop. Only the output box is waited for, so
        // the SMART box must be filled by the time text shows up there.
        QTRY_VERIFY_WITH_TIMEOUT(!output_box->toPlainText().isEmpty(), 60000);

        // The expected text comes from running the same tools once more with the arguments the
        // report is to use.
        const QString lsblk = tool_text("lsblk", {"-o", "NAME,MODEL,SERIAL,VENDOR,SIZE", disk});
        const QString smartctl = tool_text("smartctl", {"-i", "-A", "-H", disk});
        QVERIFY2(lsblk.contains(QFileInfo(disk).fileName()), qPrintable(lsblk));
        // smartctl may well have little to say about a loop device, so neither its exit status nor
        // its content is checked, only that it printed something.
        QVERIFY(!smartctl.isEmpty());
        // This form of arg() fills all places in one pass, so a "%1" inside a tool's output would
        // stay as it is.
        QCOMPARE(output_box->toPlainText(),
                 QStringLiteral("Drive info for %1:\n\n--- lsblk ---\n%2\n\n--- smartctl (i/A/H) ---\n%3\n\n")
                     .arg(disk, lsblk, smartctl));
        QVERIFY2(smart_box->toPlainText().endsWith(QStringLiteral("\n\n") + smartctl + QLatin1Char('\n')),
                 qPrintable(smart_box->toPlainText()));
    }
    QVERIFY2(!QFile::exists(run_dir + QStringLiteral("/x")), "a shell ran the mount point's $(touch x)");
}

// The folder stays when its volume goes (as fstab folders do, and as after
// "Unmount & Stop Drive"): its list line must not reach the disk above it.
void TestRealDevices::unmounted_folder_gives_no_drive()
{
    // Taken before the unmount: the list is not read again afterwards, so the row stays and can be
    // chosen although its volume is gone.
    const QString line = line_of(whole_mount);
    QVERIFY2(!line.isEmpty(), qPrintable(whole_mount));
    const ToolRun unmounted = tool("umount", {whole_mount});
    QVERIFY2(unmounted.rc == 0, qPrintable(unmounted.out));
    QVERIFY(QFileInfo(whole_mount).isDir());

    // Only sudo is faked: the real findmnt and lsblk look the folder up, and
    // any smartctl run would be recorded.
    vellora::test::FakeTools tools({QStringLiteral("sudo")});
    auto *volumes_box = widget<QListWidget>(*app, "volumes_box");
    auto *output_box = widget<QTextEdit>(*app, "output_box");
    output_box->clear();
    // Makes choosing the row a change of selection even if it was selected before.
    volumes_box->clearSelection();
    volumes_box->setCurrentItem(volumes_box->findItems(line, Qt::MatchExactly).first());
    QTRY_VERIFY_WITH_TIMEOUT(!output_box->toPlainText().isEmpty(), 60000);

    QCOMPARE(output_box->toPlainText(), QStringLiteral("\u26A0 Could not determine device for selected path.\n\n"));
    // The report ended at the lookup: nothing was started through sudo.
    QCOMPARE(tools.call_count(QStringLiteral("sudo")), 0);
    QCOMPARE(vellora::test::widget<vellora::VolumeList>(*app, QStringLiteral("volume_list"))
                 ->resolve_base_device(whole_mount),
             std::nullopt);
}

void TestRealDevices::mount_path_not_utf8_costs_only_its_row()
{
    // Latin-1 "café": a byte that is not UTF-8. Through sh, since the path
    // has no QString form.
    const QString mount_it = QStringLiteral("p=\"$2/$(printf 'caf\\351')\"; mkdir -p \"$p\" && mount \"$1\" \"$p\"");
    const QString unmount_it = QStringLiteral("p=\"$1/$(printf 'caf\\351')\"; umount \"$p\"; rmdir \"$p\"");
    // The argument after the script becomes $0, so the disk is $1 and the folder $2. printf turns
    // octal 351 into the single byte 0xE9.
    const ToolRun mounted = tool("sh", {"-c", mount_it, "sh", whole_disk, run_dir});
    QVERIFY2(mounted.rc == 0, qPrintable(mounted.out));
    // Also runs when a check below returns early. It is needed because remove_run does not know
    // this mount.
    const auto unmount = qScopeGuard([&] { tool("sh", {"-c", unmount_it, "sh", run_dir}); });

    auto *output_box = widget<QTextEdit>(*app, "output_box");
    // Emptied first, because the listing inside line_of puts its error here.
    output_box->clear();
    const QString partition_line = line_of(partition_mount);
    QVERIFY2(!partition_line.isEmpty(), qPrintable(output_box->toPlainText()));
    const QString error = QStringLiteral("Error listing volumes: df printed a row that is not valid UTF-8: ");
    QVERIFY2(output_box->toPlainText().startsWith(error + whole_disk + QLatin1Char(' ')),
             qPrintable(output_box->toPlainText()));
    // The byte that could not be decoded is shown as the replacement character.
    QVERIFY2(output_box->toPlainText().contains(QStringLiteral("/caf\uFFFD\n")), qPrintable(output_box->toPlainText()));
    for (const QString &line : shown_lines(*app))
        QVERIFY2(!line.startsWith(whole_disk + QLatin1Char(' ')), qPrintable(line));
}

void TestRealDevices::dead_fuse_mount_costs_only_its_row()
{
    const QString dead = run_dir + QLatin1Char('/') + DEAD_FUSE_MOUNT;
    QVERIFY(QDir().mkpath(dead));
    // A system without a usable /dev/fuse skips this test and does not fail it.
    if (const QString failure = mount_dead_fuse(dead); !failure.isEmpty())
        QSKIP(qPrintable(failure));
    const auto unmount = qScopeGuard([&] {
        if (tool(QStringLiteral("umount"), {dead}).rc != 0)
            tool(QStringLiteral("umount"), {QStringLiteral("-l"), dead});
    });

    auto *output_box = widget<QTextEdit>(*app, "output_box");
    output_box->clear();
    QVERIFY2(!line_of(partition_mount).isEmpty(), qPrintable(output_box->toPlainText()));
    // df's own message names the broken mount; its exit status does not
    // empty the list.
    const QString text = output_box->toPlainText();
    QVERIFY2(text.startsWith(QStringLiteral("Error listing volumes: df: ") + dead
                             + QStringLiteral(": Transport endpoint is not connected\n")),
             qPrintable(text));
}

QTEST_MAIN(TestRealDevices)
#include "tst_real_devices.moc"
