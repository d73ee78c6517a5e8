/*
 * Lists the mounted volumes and turns the selected row into a request about its drive. A probe's
 * rows pass through fill into volumes_box, and path_map leads from a row's text back to its mount
 * point. Slow work goes to status.run_in_background as a function that returns a second one for
 * the widgets. selection_serial ties answers to the selection: it advances when a selection is
 * made, cleared or lost, and a drive lookup that returns with an older number is dropped. place
 * has to run first, because it creates volumes_box.
 */
#include "window/volume_list.h"

#include "tools/device_type_memory.h"
#include "widgets/guard.h"
#include "window/pack_column.h"
#include "window/plain_message.h"
#include "window/status_panel.h"
#include "window/styles.h"
#include "window/widget_making.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include <exception>

namespace vellora {

namespace {

QString failure_text(const std::exception_ptr &failure)
{
    // An exception_ptr can only be read by rethrowing it. It must not be null, which fill checks
    // before it calls.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

void no_base_device(QWidget *window)
{
    plain_critical(window, QStringLiteral("Error"),
                   QStringLiteral("Could not determine base device for selected mount."));
}

} // namespace

VolumeList::VolumeList(QWidget *window, StatusPanel &status, PathExists device_exists)
    : QObject(window)
    , window(window)
    , status(status)
    , device_exists(std::move(device_exists))
{
    setObjectName(QStringLiteral("volume_list"));
}

QList<QWidget *> VolumeList::place(PackColumn &column)
{
    auto *volumes_label = bold_label(QStringLiteral("Select A Currently Mounted Drive"), 11);
    column.add_fixed(volumes_label);
    volumes_box = new QListWidget;
    volumes_box->setObjectName(QStringLiteral("volumes_box"));
    volumes_box->setFont(fixed_font(11));
    volumes_box->setSelectionMode(QAbstractItemView::SingleSelection);
    volumes_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // 4 lines while there is room; down to 2 in a small window.
    volumes_box->setMinimumHeight(list_height(volumes_box, 2));
    volumes_box->setAccessibleName(spoken(volumes_label));
    volumes_label->setBuddy(volumes_box);
    column.add_yielding(volumes_box, list_height(volumes_box, 4));
    column.add_gap(5);

    on(volumes_box, &QListWidget::itemSelectionChanged, this, "on_volume_select", [this] {
        // Qt reports the changed selection before the press that caused it. The flag lets
        // on_volume_press skip that press, and the queued call lowers it once control is back in
        // the event loop. So the first press on a row asks once, and a second press on it, which
        // changes nothing, asks again.
        selection_just_changed = true;
        QMetaObject::invokeMethod(
            this, [this] { selection_just_changed = false; }, Qt::QueuedConnection);
        if (!volumes_box->selectedItems().isEmpty())
            emit volume_chosen();
        on_volume_select();
    });
    on(volumes_box, &QListWidget::itemPressed, this, "on_volume_press", [this] { on_volume_press(); });
    return {volumes_box};
}

void VolumeList::list_volumes()
{
    show_volumes(probe_volumes());
}

void VolumeList::refresh(QObject *control)
{
    // Reports still on their way belong to the list that is going.
    ++selection_serial;
    // show_volumes advances the serial a second time, which outdates whatever was picked from the
    // old list while the probe ran.
    status.run_in_background("refresh_all", control, QStringLiteral("Listing volumes\u2026"),
                             [this](const StatusSay &) -> UiStep {
                                 const VolumeProbe probe = probe_volumes();
                                 return [this, probe] { show_volumes(probe); };
                             });
}

// Unlike refresh, this leaves selection_serial alone at the start, so a report for a volume that
// stays listed is still wanted when the new list arrives.
void VolumeList::reread()
{
    status.run_in_background("reread_volumes", nullptr, QStringLiteral("Listing volumes\u2026"),
                             [this](const StatusSay &) -> UiStep {
                                 const VolumeProbe probe = probe_volumes();
                                 return [this, probe] {
                                     // Read before fill empties the box and the map, and only in
                                     // this step, so that a choice made during the probe counts.
                                     // Mount points are compared because a row's text may differ
                                     // after a new probe.
                                     const QString kept = path_map.value(selected_line());
                                     {
                                         // Without the blocker, clearing and reselecting would
                                         // emit itemSelectionChanged and ask for the same report
                                         // again. problem_found still gets out, because it is this
                                         // object's signal and not the box's.
                                         const QSignalBlocker quiet(volumes_box);
                                         fill(probe);
                                         for (int row = 0; !kept.isEmpty() && row < volumes_box->count(); ++row) {
                                             QListWidgetItem *item = volumes_box->item(row);
                                             if (path_map.value(item->text()) == kept)
                                                 item->setSelected(true);
                                         }
                                     }
                                     // The selected volume is gone, and with it what was asked for it.
                                     if (selected_line().isEmpty())
                                         ++selection_serial;
                                 };
                             });
}

void VolumeList::show_volumes(const VolumeProbe &probe)
{
    // Reports and lookups still on their way belong to the list that goes.
    ++selection_serial;
    fill(probe);
}

void VolumeList::fill(const VolumeProbe &probe)
{
    volumes_box->clear();
    path_map.clear();
    // Drives may have been swapped behind the same names.
    forget_device_types();
    std::exception_ptr failure = probe.failure;
    // In df's order; the first row whose query failed ends the list there.
    for (size_t i = 0; !failure && i < probe.uuids.size(); ++i) {
        // Rows and uuids are read by the same index, so probe.rows must be at least as long as
        // probe.uuids. If the second of three queries failed, one row is listed and that failure
        // is reported.
        if (probe.uuids[i].failure) {
            failure = probe.uuids[i].failure;
            break;
        }
        const QString line = volume_line(probe.rows[qsizetype(i)], probe.uuids[i].text);
        volumes_box->addItem(line);
        path_map.insert(line, probe.rows[qsizetype(i)].mountpoint);
    }
    for (const QString &problem : probe.problems)
        emit problem_found(QStringLiteral("Error listing volumes: ") + problem + QLatin1Char('\n'));
    if (failure)
        emit problem_found(QStringLiteral("Error listing volumes: ") + failure_text(failure) + QLatin1Char('\n'));
}

void VolumeList::clear_selection()
{
    // clearSelection emits nothing when no row is selected, so the serial is advanced here as
    // well.
    ++selection_serial;
    volumes_box->clearSelection();
}

QString VolumeList::selected_line() const
{
    const QList<QListWidgetItem *> selected = volumes_box->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

std::optional<QString> VolumeList::resolve_base_device(const QString &any_path) const
{
    return find_base_device(any_path, device_exists);
}

void VolumeList::on_volume_select()
{
    // Advanced even if no row is selected now, so that emptying the selection also outdates what
    // is under way.
    ++selection_serial;
    run_guarded("volume selection", [this] {
        for (int row = 0; row < volumes_box->count(); ++row) {
            const QListWidgetItem *item = volumes_box->item(row);
            if (!item->isSelected())
                continue;
            const QString mount_point = path_map.value(item->text());
            if (!mount_point.isEmpty())
                fetch_drive_info_async(mount_point);
            return;
        }
    });
}

void VolumeList::on_volume_press()
{
    // A press on the row that is already selected asks for its report again.
    if (!selection_just_changed)
        on_volume_select();
}

void VolumeList::find_selected_drive(const char *where, QObject *control,
                                     const std::function<void(const QString &base)> &found)
{
    const QListWidgetItem *first = nullptr;
    for (int row = 0; row < volumes_box->count() && !first; ++row) {
        if (volumes_box->item(row)->isSelected())
            first = volumes_box->item(row);
    }
    if (!first) {
        plain_warning(window, QStringLiteral("No Drive Selected"),
                      QStringLiteral("Please select a mounted drive first."));
        return;
    }
    const QString mount_point = path_map.value(first->text());
    if (mount_point.isEmpty()) {
        no_base_device(window);
        return;
    }
    // The mount point, device_exists, the serial and found are captured as copies: the selection
    // may move on, and the caller's function may be gone, before the answer arrives.
    status.run_in_background(
        where, control, QStringLiteral("Finding the drive\u2026"),
        [this, mount_point, exists = device_exists, serial = selection_serial, found](const StatusSay &) -> UiStep {
            const std::optional<QString> base = find_base_device(mount_point, exists);
            return [this, base, serial, found] {
                // If the lookup began at serial 7 and another row was chosen since, the serial is
                // now 8 and the answer is dropped without a message, even when no base device was
                // found.
                if (selection_serial != serial)
                    return;
                if (base)
                    found(*base);
                else
                    no_base_device(window);
            };
        });
}

} // namespace vellora
