/*
 * Drives the window under test the way a user would and reads back what its volume list shows.
 * Widgets are looked up by object name, and a missing or unsuitable one ends the test through a
 * single failure path. Volumes reach the window only through faked tool output: a df table and a
 * UUID file are written first, then the window's own listing code runs on them. Mount points are
 * read back indirectly, from the arguments the window passes to a tool.
 */
#include "window_access.h"

#include "message_box_catcher.h"
#include "window/vellora_app.h"
#include "window/view_text.h"
#include "window/volume_list.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include <stdexcept>

namespace vellora::test {

namespace {

// blkid -s UUID -o value DEVICE: the UUID of DEVICE in the table that
// fake_volumes writes, one "device<TAB>uuid" line per volume.
const QByteArray BLKID_SCRIPT = "for dev; do :; done\n"
                                "while IFS='\t' read -r known uuid; do\n"
                                "    if [ \"$known\" = \"$dev\" ]; then\n"
                                "        [ -n \"$uuid\" ] && printf '%s\\n' \"$uuid\"\n"
                                "        exit 0\n"
                                "    fi\n"
                                "done < \"$FAKE_DIR/volume-uuids\"\n";

} // namespace

void fail_window_access(const QString &why)
{
    const QByteArray text = why.toUtf8();
    // qFail only records the failure and returns, so the throw below is what stops the test.
    QTest::qFail(text.constData(), __FILE__, __LINE__);
    throw std::runtime_error(text.toStdString());
}

void press(const QWidget &window, const QString &name)
{
    auto *button = widget<QPushButton>(window, name);
    if (!button->isEnabled())
        fail_window_access(QStringLiteral("the button \"%1\" is disabled").arg(name));
    button->click();
}

ReportView *report_view(QTextEdit *view)
{
    auto *report = qobject_cast<ReportView *>(view);
    if (!report)
        fail_window_access(QStringLiteral("\"%1\" is no report view").arg(view->objectName()));
    return report;
}

void fake_volumes(FakeTools &tools, const QList<FakeVolume> &volumes)
{
    QString table = QStringLiteral("Filesystem     Type      Size  Used Avail Use% Mounted on\n");
    QString uuids;
    for (const FakeVolume &volume : volumes) {
        // The four-argument arg() fills all places in one pass, so a percent sign inside a value
        // is not replaced again. The "%" after 10 has no digit behind it and stays as text.
        table += QStringLiteral("%1 ext4 %2 1G %3 10% %4\n")
                     .arg(volume.device, volume.size, volume.avail, volume.mount_point);
        // With an empty uuid the line is just the device and a tab; the script then matches the
        // device, prints nothing and exits with 0.
        uuids += volume.device + QLatin1Char('\t') + volume.uuid + QLatin1Char('\n');
    }
    tools.answer(QStringLiteral("df"), table.toUtf8());
    tools.write_file(QStringLiteral("volume-uuids"), uuids.toUtf8());
    tools.script(QStringLiteral("blkid"), BLKID_SCRIPT);
}

QStringList fill_volumes(FakeTools &tools, VelloraApp &app, const QList<FakeVolume> &volumes)
{
    fake_volumes(tools, volumes);
    {
        const QSignalBlocker quiet(widget<QListWidget>(app, QStringLiteral("volumes_box")));
        widget<VolumeList>(app, QStringLiteral("volume_list"))->list_volumes();
    }
    const QStringList lines = shown_lines(app);
    if (lines.size() != volumes.size()) {
        fail_window_access(
            QStringLiteral("%1 volumes faked, but the list shows %2 lines").arg(volumes.size()).arg(lines.size()));
    }
    return lines;
}

QStringList shown_lines(const VelloraApp &app)
{
    const auto *list = widget<QListWidget>(app, QStringLiteral("volumes_box"));
    QStringList lines;
    for (int row = 0; row < list->count(); ++row)
        lines << list->item(row)->text();
    return lines;
}

QString mount_point_of(VelloraApp &app, const QString &line)
{
    auto *list = widget<QListWidget>(app, QStringLiteral("volumes_box"));
    const QSignalBlocker quiet(list);
    // Taken before the probe is added, because selecting the probe with ClearAndSelect drops the
    // old selection. The saved pointers are used again at the end, so the list must not be
    // refilled in between.
    const QList<QListWidgetItem *> selected = list->selectedItems();
    QListWidgetItem *const current = list->currentItem();
    auto *probe = new QListWidgetItem(line, list);
    list->setCurrentItem(probe, QItemSelectionModel::ClearAndSelect);

    // The drive lookup asks its first tool about the mount point; these
    // fakes answer nothing, so it ends there with an error box.
    QStringList asked;
    {
        const FakeTools lookup;
        MessageBoxCatcher no_drive;
        press(app, QStringLiteral("log_button"));
        // The lookup runs on a worker; its error box ends it.
        if (!QTest::qWaitFor([&no_drive] { return no_drive.seen > 0; }, 60000))
            fail_window_access(QStringLiteral("the drive lookup showed no error box"));
        // Read while the lookup's fake tools still exist. The text before the first space of the
        // first call is used as the tool's name, so "df -hT /mnt" would give "df".
        const QStringList calls = lookup.call_order();
        if (!calls.isEmpty())
            asked = lookup.args(calls.first().section(QLatin1Char(' '), 0, 0), 1);
    }

    // Removing the current item moves the current row and its selection on.
    delete probe;
    list->clearSelection();
    // NoUpdate moves only the current item; the selection is then rebuilt item by item from the
    // saved list.
    list->setCurrentItem(current, QItemSelectionModel::NoUpdate);
    for (QListWidgetItem *item : selected)
        item->setSelected(true);
    return asked.isEmpty() ? QString() : asked.last();
}

} // namespace vellora::test
