// The drive list from lsblk's JSON, smartctl's answer for a drive left
// asleep, and the raw values of the attribute table.
#include "readers/attribute_table.h"
#include "readers/drive_list.h"
#include "readers/not_run_line.h"
#include "readers/standby_answer.h"
#include "support/fake_tools.h"

#include <QTest>

using namespace vellora;

namespace {

// One lsblk entry with the columns of the listing; absent fields come as null.
QByteArray entry(const QByteArray &name, const QByteArray &type, qint64 size, const QByteArray &tran = "null",
                 const QByteArray &subsystems = "\"block:scsi:pci\"", const QByteArray &vendor = "null")
{
    // name and type get their quotes here, but tran, vendor and subsystems are put in as raw JSON.
    // A caller passes "\"sata\"" with quotes for a string, or null without them.
    return "{\"name\":\"" + name + "\",\"path\":\"/dev/" + name + "\",\"type\":\"" + type + "\",\"tran\":" + tran
        + ",\"model\":null,\"serial\":null,\"size\":" + QByteArray::number(size)
        + ",\"rota\":false,\"rm\":false,\"hotplug\":false,\"vendor\":" + vendor + ",\"subsystems\":" + subsystems + "}";
}

QByteArray listing(const QByteArray &entry)
{
    return "{\"blockdevices\": [" + entry + "]}";
}

} // namespace

// Most slots come in pairs, a _data slot with the rows and the test that runs once per row. The
// samples are either built by entry() and listing() or read from fixture files.
class TestDriveList : public QObject {
    Q_OBJECT

private slots:
    void devices_kept_or_left_out_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("is_virtual");
        // A row expected to be left out still needs a value for is_virtual, but the test does not
        // look at it.
        QTest::newRow("SATA disk") << listing(entry("sda", "disk", 512110190592, "\"sata\"")) << true << false;
        QTest::newRow("NVMe") << listing(entry("nvme0n1", "disk", 1000204886016, "\"nvme\"", "\"block:nvme:pci\""))
                              << true << false;
        // A virtual disk is kept and only flagged. tran is null here, so the flag cannot come from
        // the transport.
        QTest::newRow("virtio") << listing(entry("vda", "disk", 274877906944, "null", "\"block:virtio:pci\"")) << true
                                << true;
        QTest::newRow("zram of size 0") << listing(entry("zram0", "disk", 0, "null", "\"block\"")) << false << false;
        QTest::newRow("idle nbd") << listing(entry("nbd0", "disk", 0, "null", "\"block\"")) << false << false;
        // An nbd device is left out even with a size of 1 GiB, so the rule cannot rest on size 0
        // alone.
        QTest::newRow("nbd with a size") << listing(entry("nbd1", "disk", 1073741824, "null", "\"block\"")) << false
                                         << false;
        // The boot area and the RPMB area have the same type and subsystems as the card itself,
        // which is kept two rows below. What sets them apart in these entries is the name and the
        // size.
        QTest::newRow("eMMC boot area") << listing(entry("mmcblk0boot0", "disk", 4194304, "null", "\"block:mmc\""))
                                        << false << false;
        QTest::newRow("eMMC RPMB") << listing(entry("mmcblk0rpmb", "disk", 4194304, "null", "\"block:mmc\"")) << false
                                   << false;
        QTest::newRow("eMMC card") << listing(entry("mmcblk0", "disk", 31268536320, "null", "\"block:mmc\"")) << true
                                   << false;
        // This row and the next two keep the default subsystems of a SCSI disk, so a subsystem
        // check alone would not leave them out.
        QTest::newRow("dm") << listing(entry("dm-0", "crypt", 1073741824)) << false << false;
        QTest::newRow("md") << listing(entry("md0", "raid1", 1073741824)) << false << false;
        QTest::newRow("loop") << listing(entry("loop0", "loop", 1073741824)) << false << false;
        // An optical drive is left out although its transport is "sata", the same as that of the
        // disk in the first row.
        QTest::newRow("optical") << listing(entry("sr0", "rom", 1073741824, "\"sata\"")) << false << false;
        QTest::newRow("ram") << listing(entry("ram0", "disk", 16777216, "null", "\"block\"")) << false << false;
    }

    void devices_kept_or_left_out()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, kept);
        QFETCH(bool, is_virtual);
        const DriveList list = read_drive_list(json);
        // Leaving a device out is no error: a listing with nothing to keep gives an empty list and
        // an empty error.
        QVERIFY(list.error.isEmpty());
        QCOMPARE(list.drives.size(), kept ? 1 : 0);
        // first() must not be called on an empty list, so the flag is checked only for kept
        // drives. A wrong size has already ended the test above.
        if (kept)
            QCOMPARE(list.drives.first().is_virtual, is_virtual);
    }

    void usb_drive_keeps_its_values()
    {
        const DriveList list = read_drive_list(vellora::test::fixture(QStringLiteral("check/lsblk-drives.json")));
        QVERIFY(list.error.isEmpty());
        // Also guards at(4) below: QCOMPARE leaves the test on a mismatch, so the index is in
        // range when it is used.
        QCOMPARE(list.drives.size(), 7); // the loop device is left out
        const ListedDrive &usb = list.drives.at(4);
        QCOMPARE(usb.name, QStringLiteral("sde"));
        QCOMPARE(usb.path, QStringLiteral("/dev/sde"));
        QCOMPARE(usb.transport, QStringLiteral("usb"));
        QCOMPARE(usb.model, QStringLiteral("Elements 25A2"));
        QCOMPARE(usb.serial, QStringLiteral("575836314142"));
        QCOMPARE(usb.vendor, QStringLiteral("WD")); // lsblk pads it
        // The size does not fit in 32 bits, and QCOMPARE wants the same type on both sides, hence
        // the 64-bit literal.
        QCOMPARE(usb.size, Q_INT64_C(2000365289472));
        // removable and hotplug are separate facts: this USB disk can be unplugged but is not
        // marked as removable.
        QVERIFY(usb.rotational && !usb.removable && usb.hotplug && !usb.is_virtual);
    }

    void other_answers_are_errors_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // The QByteArray has to be spelled out: Qt Test stores a bare literal as a QString, which
        // does not fit the column's type.
        QTest::newRow("lsblk's complaint") << QByteArray("lsblk: unknown column: SUBSYSTEMS");
        QTest::newRow("cut short") << QByteArray("{\"blockdevices\": [");
        // This is valid JSON, but without "blockdevices" it has to be an error and not a machine
        // without drives.
        QTest::newRow("no list") << QByteArray("{\"devices\": []}");
    }

    void other_answers_are_errors()
    {
        QFETCH(QByteArray, answer);
        const DriveList list = read_drive_list(answer);
        QVERIFY(!list.error.isEmpty());
        QVERIFY(list.drives.isEmpty());
    }

    // Everything mounted on a disk, however deep: partitions, LVM and LUKS
    // devices on them; swap is no mount point.
    void mount_points_of_each_disk()
    {
        const QByteArray tree = R"({"blockdevices":[
            {"name":"sda","mountpoint":null,"children":[
              {"name":"sda1","mountpoint":"/boot/efi"},
              {"name":"sda2","mountpoint":null,"children":[
                {"name":"luks-1","mountpoint":null,"children":[
                  {"name":"vg-root","mountpoint":"/"},{"name":"vg-swap","mountpoint":"[SWAP]"}]}]}]},
            {"name":"sdb","mountpoint":null},
            {"name":"sr0","mountpoint":"/media/cdrom"}]})";
        const QHash<QString, QStringList> mounts = read_drive_mount_points(tree);
        // Both mount points count for the top-level disk: "/boot/efi" from sda1, then "/" from
        // vg-root, which lies three levels below sda. The order is that of the tree, and "[SWAP]"
        // is dropped.
        QCOMPARE(mounts.value("sda"), QStringList({"/boot/efi", "/"}));
        // A disk with nothing mounted still has its key. contains() is needed because value()
        // gives an empty list for a missing key too.
        QVERIFY(mounts.contains("sdb"));
        QVERIFY(mounts.value("sdb").isEmpty());
        QVERIFY(read_drive_mount_points("lsblk: unknown column").isEmpty());
    }

    void password_refusal_told_apart_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("refused");
        // sudo writes "attempt" after one try and "attempts" after several; this row and the next
        // cover both forms.
        QTest::newRow("sudo refused") << "Sorry, try again.\nsudo: 1 incorrect password attempt" << true;
        QTest::newRow("three tries") << "sudo: 3 incorrect password attempts" << true;
        QTest::newRow("no password") << "\u26A0 No sudo password set." << false;
        // Here no password was given, so none was refused, although the text names sudo and a
        // password like the refusals above.
        QTest::newRow("sudo -n") << "sudo: a password is required" << false;
        QTest::newRow("smartctl's report")
            << QString::fromUtf8(vellora::test::fixture("smartctl/report-ata-hdd-mid-life.txt")) << false;
    }

    void password_refusal_told_apart()
    {
        QFETCH(QString, answer);
        QFETCH(bool, refused);
        QCOMPARE(password_refused(answer), refused);
    }

    void standby_answer_names_the_mode_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("mode"); // empty: none
        QTest::newRow("standby") << QString::fromUtf8(vellora::test::fixture(QStringLiteral("check/standby.txt")))
                                 << "STANDBY";
        // Windows line ends must not hide the line or leave a carriage return in the mode.
        QTest::newRow("sleep, CR LF") << "smartctl 7.3\r\n\r\nDevice is in SLEEP mode, exit(3)\r\n"
                                      << "SLEEP";
        // The mode is named, but with another exit code than the 3 of the row above, so no mode
        // may be reported.
        QTest::newRow("another exit code") << "Device is in STANDBY mode, exit(2)\n"
                                           << "";
        QTest::newRow("a report") << QString::fromUtf8(
            vellora::test::fixture(QStringLiteral("smartctl/report-ata-hdd-mid-life.txt")))
                                  << "";
    }

    void standby_answer_names_the_mode()
    {
        QFETCH(QString, answer);
        QFETCH(QString, mode);
        // value_or turns "no mode" into an empty string, which is how the rows write it.
        QCOMPARE(standby_mode(answer).value_or(QString()), mode);
    }

    void attribute_rows_in_both_layouts_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("raw");
        // The cast is needed: a plain int would not match the qint64 column, and Qt Test checks
        // the type of each value.
        QTest::newRow("brief layout") << "smartctl/report-ata-hdd-reallocated.txt" << 5 << "Reallocated_Sector_Ct"
                                      << qint64(1156);
        // Only the current temperature, 36, is the raw value; the range that follows it must not
        // get into the number.
        QTest::newRow("temperature with its range")
            << "smartctl/report-ata-hdd-mid-life.txt" << 194 << "Temperature_Celsius" << qint64(36);
        QTest::newRow("WHEN_FAILED layout")
            << "smartctl/report-ata-hdd-when-failed-column-passed.txt" << 199 << "UDMA_CRC_Error_Count" << qint64(39);
    }

    void attribute_rows_in_both_layouts()
    {
        QFETCH(QString, report);
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(qint64, raw);
        const QList<AttributeRow> rows = attribute_rows(QString::fromUtf8(vellora::test::fixture(report)));
        // Rows are looked up by attribute id, so the test does not depend on their position in the
        // table.
        const auto row =
            std::find_if(rows.begin(), rows.end(), [id](const AttributeRow &each) { return each.id == id; });
        // Has to come before row is used: end() must not be dereferenced, and QVERIFY leaves the
        // test here if the id was not found.
        QVERIFY(row != rows.end());
        QCOMPARE(row->name, name);
        QCOMPARE(row->raw, raw);
    }

    void nvme_report_has_no_attribute_rows()
    {
        const QString report = QString::fromUtf8(
            vellora::test::fixture(QStringLiteral("smartctl/report-nvme-warning-spare-and-read-only.txt")));
        QVERIFY(attribute_rows(report).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDriveList)
#include "tst_drive_list.moc"
