// The drive list from this machine's real lsblk.
#include "tools/device_tools.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

using namespace vellora;

// Compares list_drives with a second, direct run of lsblk, so both must see the same devices while
// the test runs.
class TestListDrives : public QObject {
    Q_OBJECT

private slots:
    void real_lsblk_lists_this_machines_drives()
    {
        const DriveList list = list_drives();
        QVERIFY2(list.error.isEmpty(), qPrintable(list.error));
        // Every drive listed is a block device node of a whole disk that
        // lsblk's plain listing names too.
        QProcess lsblk;
        // -d leaves partitions out and -n drops the header, so a line printed is one device path
        // and its type.
        lsblk.start(QStringLiteral("lsblk"),
                    {QStringLiteral("-d"), QStringLiteral("-n"), QStringLiteral("-o"), QStringLiteral("PATH,TYPE")});
        QVERIFY(lsblk.waitForFinished(30000));
        const QString plain = QString::fromUtf8(lsblk.readAllStandardOutput());
        for (const ListedDrive &drive : list.drives) {
            struct stat node {};
            QVERIFY2(::stat(QFile::encodeName(drive.path).constData(), &node) == 0 && S_ISBLK(node.st_mode),
                     qPrintable(drive.path));
            // Multiline mode lets ^ and $ match at line ends inside the output. For /dev/sda,
            // "/dev/sda   disk" matches, while "/dev/sda1  disk" fails because white space must
            // follow the path.
            QVERIFY2(plain.contains(
                         QRegularExpression(QStringLiteral("^%1\\s+disk$").arg(QRegularExpression::escape(drive.path)),
                                            QRegularExpression::MultilineOption)),
                     qPrintable(drive.path + QStringLiteral(" not a disk in\n") + plain));
            QVERIFY(drive.size > 0);
            // lsblk gives zram devices the type disk too, so the pattern above would let them
            // through.
            QVERIFY(!drive.name.startsWith(QLatin1String("loop")) && !drive.name.startsWith(QLatin1String("zram")));
        }
    }
};

QTEST_GUILESS_MAIN(TestListDrives)
#include "tst_list_drives.moc"
