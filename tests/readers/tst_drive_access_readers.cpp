// What smartctl says about a device's type, and which file systems lsblk
// lists as mounted on a disk.
#include "readers/device_type_answer.h"
#include "readers/mounted_file_systems.h"

#include <QTest>

using namespace vellora;

using Mounts = QList<QStringList>; // device, mount point

// Qt Test runs each slot once per row of the slot with the same name and _data at its end. Both
// readers under test take plain text, so no drive and no tool is needed.
class TestDriveAccessReaders : public QObject {
    Q_OBJECT

private slots:
    void type_answers_data();
    void type_answers();
    void mounted_file_systems_data();
    void mounted_file_systems();
};

void TestDriveAccessReaders::type_answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("complaint");
    QTest::addColumn<QStringList>("candidates");

    // The leading newline ends the message line it is added to, so the usage text stands on a line
    // of its own.
    const QString usage = QStringLiteral("\nPlease specify device type with the -d option.\n");
    // An unknown bridge still yields a candidate, "sat", although the message names no type; the
    // unsupported bridge in the next row yields none.
    QTest::newRow("unknown bridge") << "/dev/sdb: Unknown USB bridge [0x7825:0xa2a4 (0x4101)]" + usage
                                    << int(TypeComplaint::unknown_bridge) << QStringList{"sat"};
    QTest::newRow("unsupported bridge") << "/dev/sdb: Unsupported USB bridge [0x0781:0x5591 (0x100)]" + usage
                                        << int(TypeComplaint::unsupported_bridge) << QStringList{};
    // The candidates come in the order of the message, and the list comparison checks that order
    // too.
    QTest::newRow("ambiguous bridge") << "/dev/sdb: USB bridge [0x152d:0x0583] type is ambiguous: 'sat' or 'sntjmicron'"
            + usage << int(TypeComplaint::ambiguous_bridge)
                                      << QStringList{"sat", "sntjmicron"};
    // A type goes to smartctl as one argument: never an option, never words;
    // a bad one drops out alone.
    QTest::newRow("ambiguous between an option and a type")
        << "/dev/sdb: type is ambiguous: '--help' or 'sat'" << int(TypeComplaint::ambiguous_bridge)
        << QStringList{"sat"};
    QTest::newRow("ambiguous between words")
        << "/dev/sdb: type is ambiguous: 'sat' or 'a b'" << int(TypeComplaint::ambiguous_bridge) << QStringList{"sat"};
    // The complaint and the candidates are judged apart: with both types refused it is still an
    // ambiguous bridge, only with nothing to try.
    QTest::newRow("ambiguous between two bad types")
        << "/dev/sdb: type is ambiguous: '-a' or 'a b'" << int(TypeComplaint::ambiguous_bridge) << QStringList{};
    // The last quote is missing. Even 'sat', which is whole, is not offered: a message cut short
    // gives no candidates at all.
    QTest::newRow("ambiguous, cut short")
        << "/dev/sdb: type is ambiguous: 'sat' or 'snt" << int(TypeComplaint::ambiguous_bridge) << QStringList{};
    // The drive's identity imitating smartctl's messages: its maker's strings
    // come after a section heading, or not at the start of a line of dev's.
    const QString heading = "smartctl 7.3 2022-02-28 r5338 [x86_64-linux-6.1.0] (local build)\n\n"
                            "=== START OF INFORMATION SECTION ===\n";
    QTest::newRow("a model naming an ambiguous pair")
        << heading + "Device Model:     /dev/sdb: type is ambiguous: 'test' or 'sat'\n"
        << int(TypeComplaint::none) << QStringList{};
    QTest::newRow("a serial naming an unknown bridge") << heading + "Serial Number:    /dev/sdb: Unknown USB bridge\n"
                                                       << int(TypeComplaint::none) << QStringList{};
    // The reader is asked about /dev/sdb, so the same words about /dev/sdc say nothing about this
    // drive.
    QTest::newRow("a message of another device")
        << "/dev/sdc: Unknown USB bridge [0x7825:0xa2a4 (0x4101)]" + usage << int(TypeComplaint::none) << QStringList{};
    // The device name has to open the line; behind "Warning: " the message does not count.
    QTest::newRow("a message not at the start of its line")
        << "Warning: /dev/sdb: Unsupported USB bridge" + usage << int(TypeComplaint::none) << QStringList{};
    QTest::newRow("no device type") << "/dev/sdb: Unable to detect device type" + usage
                                    << int(TypeComplaint::undetectable) << QStringList{};
    QTest::newRow("a report") << "=== START OF INFORMATION SECTION ===\nDevice Model: X\n"
                              << int(TypeComplaint::none) << QStringList{};
    QTest::newRow("nothing") << "" << int(TypeComplaint::none) << QStringList{};
}

void TestDriveAccessReaders::type_answers()
{
    QFETCH(QString, answer);
    // The device is fixed here, so a row meant to be recognised has to name /dev/sdb.
    const TypeAnswer read = read_type_answer(answer, u"/dev/sdb");
    // The enum is compared as an int because the rows store it as one. QTEST takes the expected
    // value from the named column of the current row.
    QTEST(int(read.complaint), "complaint");
    QTEST(read.candidates, "candidates");
}

void TestDriveAccessReaders::mounted_file_systems_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<Mounts>("mounted");

    // An unmounted device has nothing after the blank. Of these four lines only sdb1 and sdb3 give
    // an entry.
    QTest::newRow("partitions, some mounted") << "/dev/sdb \n/dev/sdb1 /media/u/A\n/dev/sdb2 \n/dev/sdb3 /srv\n"
                                              << Mounts{{"/dev/sdb1", "/media/u/A"}, {"/dev/sdb3", "/srv"}};
    // \x20 becomes a blank and \x5c a backslash, so "My\x20Disk\x5cold" reads "My Disk\old".
    // \xc3\xa4 are the two UTF-8 bytes of one letter, so they have to be decoded together, not one
    // by one. The carriage return before the newline must not end up in the mount point.
    QTest::newRow("escaped blank, backslash and letter") << "/dev/sdb1 /media/u/My\\x20Disk\\x5cold\\xc3\\xa4\r\n"
                                                         << Mounts{{"/dev/sdb1", "/media/u/My Disk\\oldä"}};
    QTest::newRow("escaped device name") << "/dev/mapper/my\\x20vol /media/u/vol\n"
                                         << Mounts{{"/dev/mapper/my vol", "/media/u/vol"}};
    // ZZ are no hexadecimal digits and \x4 has one digit too few, so both stay in the path as they
    // are.
    QTest::newRow("a backslash that escapes nothing")
        << "/dev/sdb1 /m/a\\xZZ\\x4" << Mounts{{"/dev/sdb1", "/m/a\\xZZ\\x4"}};
    QTest::newRow("whole disk mounted") << "/dev/sdc /mnt/c\n" << Mounts{{"/dev/sdc", "/mnt/c"}};
    QTest::newRow("swap is no file system") << "/dev/sdb \n/dev/sdb1 [SWAP]\n" << Mounts{};
    // /dev/md0 is listed below sdb1 and again below sdb2, as an array over both partitions would
    // be. The repeated line must not give a second entry.
    QTest::newRow("a device under two parents, once")
        << "/dev/sdb \n/dev/sdb1 \n/dev/md0 /data\n/dev/sdb2 \n/dev/md0 /data\n"
        << Mounts{{"/dev/md0", "/data"}};
    // An error text of lsblk also has words parted by blanks, but its first word is no device.
    QTest::newRow("lsblk's message") << "lsblk: /dev/sdX: not a block device" << Mounts{};
    QTest::newRow("nothing") << "" << Mounts{};
}

void TestDriveAccessReaders::mounted_file_systems()
{
    QFETCH(QString, table);
    QFETCH(Mounts, mounted);
    Mounts read;
    // The namespace is spelled out because inside this slot the bare name means the slot itself,
    // which hides the reader.
    for (const MountedFileSystem &fs : vellora::mounted_file_systems(table))
        read << QStringList{fs.device, fs.mount_point};
    // Lists are compared item by item, so the order of the table has to be kept as well.
    QCOMPARE(read, mounted);
}

QTEST_GUILESS_MAIN(TestDriveAccessReaders)
#include "tst_drive_access_readers.moc"
