/*
 * Reads the JSON that lsblk prints, in two independent ways. read_drive_list keeps only the
 * top-level entries that pass as physical drives and explains an unusable answer in words.
 * read_drive_mount_points covers every top-level entry, unfiltered, with the mount points of its
 * whole tree, and gives an empty map for an unusable answer. Both read their fields through small
 * helpers that turn a missing or oddly typed value into an empty text, 0 or false.
 */
#include "readers/drive_list.h"

#include "readers/text_scan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace vellora {

namespace {

// Block devices that are no physical drive, by their kernel name's start.
constexpr QStringView NOT_DRIVES[] = {u"loop", u"zram", u"ram", u"nbd", u"sr", u"md", u"dm-"};

// An empty text is refused, so a bare "boot" with no number after it does not pass as an eMMC
// area.
bool digits_only(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!is_ascii_digit(c.unicode()))
            return false;
    }
    return true;
}

// mmcblk0boot0, mmcblk0boot1 and mmcblk0rpmb: parts of an eMMC card, not drives.
bool is_emmc_area(QStringView name)
{
    static constexpr QStringView MMC = u"mmcblk";
    if (!name.startsWith(MMC))
        return false;
    const QStringView rest = name.sliced(MMC.size());
    qsizetype i = 0;
    while (i < rest.size() && is_ascii_digit(rest.at(i).unicode()))
        ++i;
    if (i == 0)
        return false;
    // "mmcblk0boot1" leaves "boot1" here, and its "1" passes as digits. The card itself,
    // "mmcblk0", leaves nothing and so stays a drive.
    const QStringView area = rest.sliced(i);
    return area == u"rpmb" || (area.startsWith(u"boot") && digits_only(area.sliced(4)));
}

bool is_left_out(QStringView name)
{
    // Only the start is compared, so "dm-" covers dm-0 and dm-12 alike, and any other name that
    // begins with one of these is left out too.
    for (const QStringView prefix : NOT_DRIVES) {
        if (name.startsWith(prefix))
            return true;
    }
    return is_emmc_area(name);
}

// Null, missing and non-text values all become an empty string, so callers need only one test for
// an absent field.
QString text_of(const QJsonValue &value)
{
    return value.isString() ? value.toString().trimmed() : QString();
}

// lsblk -b gives a number; older versions a text of digits.
qint64 size_of(const QJsonValue &value)
{
    // A JSON number arrives as a double, which is exact for whole bytes up to 2^53, about 9
    // petabytes.
    if (value.isDouble())
        return qint64(value.toDouble());
    // Text that is no number, or a missing field, gives 0, and read_drive_list then drops the
    // entry.
    return value.toString().toLongLong();
}

// lsblk -J gives true and false; older versions "1" and "0".
bool flag_of(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    return value.toString() == QLatin1String("1");
}

// Adds the mount points of device and of every device in its tree to found.
void collect_mount_points(const QJsonObject &device, QStringList &found)
{
    const QString mount_point = text_of(device.value(QLatin1String("mountpoint")));
    // Requiring a leading "/" leaves out "[SWAP]", which lsblk prints for swap space. The second
    // test matters because a device with several parents can appear more than once in the tree.
    if (mount_point.startsWith(QLatin1Char('/')) && !found.contains(mount_point))
        found.append(mount_point);
    // A device without children yields an empty array, which ends the recursion.
    for (const QJsonValue &child : device.value(QLatin1String("children")).toArray())
        collect_mount_points(child.toObject(), found);
}

} // namespace

DriveList read_drive_list(const QByteArray &json)
{
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse_error);
    if (parse_error.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("lsblk's answer is not JSON (%1)").arg(parse_error.errorString())};
    // If the top level is not an object, object() is empty and the value undefined, so the array
    // test below catches that case as well.
    const QJsonValue devices = document.object().value(QLatin1String("blockdevices"));
    if (!devices.isArray())
        return {{}, QStringLiteral("lsblk's answer lists no block devices")};

    DriveList list;
    for (const QJsonValue &entry : devices.toArray()) {
        const QJsonObject device = entry.toObject();
        ListedDrive drive;
        drive.name = text_of(device.value(QLatin1String("name")));
        drive.size = size_of(device.value(QLatin1String("size")));
        // A size of 0 is how a card reader without a card appears, for example.
        if (text_of(device.value(QLatin1String("type"))) != QLatin1String("disk") || drive.size <= 0
            || drive.name.isEmpty() || is_left_out(drive.name))
            continue;
        drive.path = text_of(device.value(QLatin1String("path")));
        // Without a path from lsblk, one is built from the name: "sda" gives "/dev/sda".
        if (drive.path.isEmpty())
            drive.path = QStringLiteral("/dev/") + drive.name;
        drive.transport = text_of(device.value(QLatin1String("tran")));
        drive.model = text_of(device.value(QLatin1String("model")));
        drive.serial = text_of(device.value(QLatin1String("serial")));
        drive.vendor = text_of(device.value(QLatin1String("vendor")));
        drive.rotational = flag_of(device.value(QLatin1String("rota")));
        drive.removable = flag_of(device.value(QLatin1String("rm")));
        drive.hotplug = flag_of(device.value(QLatin1String("hotplug")));
        // The field is a chain such as "block:virtio:pci". Splitting it lets "virtio" match as a
        // whole element, and only a drive with no transport of its own is then marked virtual.
        const QStringList subsystems = text_of(device.value(QLatin1String("subsystems"))).split(QLatin1Char(':'));
        drive.is_virtual = drive.transport.isEmpty() && subsystems.contains(QLatin1String("virtio"));
        list.drives.append(drive);
    }
    return list;
}

QHash<QString, QStringList> read_drive_mount_points(const QByteArray &json)
{
    QHash<QString, QStringList> mount_points;
    // A parse failure gives a null document, whose object and array are empty, so the loop does
    // not run.
    const QJsonArray devices = QJsonDocument::fromJson(json).object().value(QLatin1String("blockdevices")).toArray();
    for (const QJsonValue &entry : devices) {
        const QJsonObject device = entry.toObject();
        QStringList found;
        collect_mount_points(device, found);
        // A drive with nothing mounted is still entered, with an empty list, which sets it apart
        // from a name lsblk did not report.
        mount_points.insert(text_of(device.value(QLatin1String("name"))), found);
    }
    return mount_points;
}

} // namespace vellora
