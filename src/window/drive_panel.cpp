/*
 * Keeps a strip of drive tiles, reads the drives on detached threads and hands the chosen drive's
 * report to the window. place() creates the view and model, so it must come before any listing or
 * round. show_drives fills the rows, check_all reads them in a round, and read_chosen reads a
 * single drive. Workers get copies of what they need and post results back through a QPointer, so
 * model and flags change on the UI thread only. A choice made during a round's first read waits
 * for it, and a serial number keeps outdated reports from being shown.
 */
#include "window/drive_panel.h"

#include "engine/drive_check.h"
#include "engine/drive_round.h"
#include "history/history_file.h"
#include "readers/not_run_line.h"
#include "tools/password_store.h"
#include "widgets/guard.h"
#include "window/pack_column.h"
#include "window/posting.h"
#include "window/status_panel.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>

#include <thread>
#include <utility>

namespace vellora {

namespace {

const QString CHECK_NOW = QStringLiteral("Check Now (wakes the drive)");

QString asleep_message(const QString &device)
{
    return QStringLiteral(
               "%1 is asleep and was not woken. Press Enter or choose Check Now to read it; this spins it up.")
        .arg(device);
}

// A new row for drive, keeping what an earlier listing's row of the same
// drive knew.
DriveRow row_for(const ListedDrive &drive, const QStringList &mount_points, const QList<DriveRow> &before)
{
    DriveRow row;
    row.drive = drive;
    row.mount_points = mount_points;
    // A virtual disk is not read, so there is nothing to carry over from an earlier row.
    if (drive.is_virtual) {
        row.state = RowState::virtual_disk;
        return row;
    }
    for (const DriveRow &old : before) {
        // A reading on its way finds its row by the path, and lands here.
        if (old.drive.path == drive.path && old.drive.serial == drive.serial) {
            // Path and serial must both match: a different drive that turns up as the same
            // /dev/sdb must not inherit the health of the one before it.
            row.state = old.state;
            row.level = old.level;
            row.temperature = old.temperature;
            row.reason = old.reason;
        }
    }
    return row;
}

} // namespace

DriveListing list_drive_listing()
{
    return {list_drives(), drive_mount_points()};
}

DrivePanel::DrivePanel(QWidget *window, StatusPanel &status, PathExists device_exists)
    : QObject(window)
    , window(window)
    , status(status)
    , device_exists(std::move(device_exists))
{
    setObjectName(QStringLiteral("drive_panel"));
}

QList<QWidget *> DrivePanel::place(PackColumn &column)
{
    model = new DriveListModel(this);
    drives_view = new QListView;
    drives_view->setObjectName(QStringLiteral("drives_view"));
    // One tile high, scrolling sideways: the views below keep their height.
    drives_view->setFlow(QListView::LeftToRight);
    drives_view->setWrapping(false);
    drives_view->setSpacing(2);
    drives_view->setUniformItemSizes(false);
    drives_view->setSelectionMode(QAbstractItemView::SingleSelection);
    drives_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The bar is shown even when all tiles fit, because the fixed height below counts it in.
    drives_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    drives_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    drives_view->setContextMenuPolicy(Qt::CustomContextMenu);
    drives_view->setModel(model);
    // The tiles name themselves; no heading, so that a small window keeps
    // room for the views.
    drives_view->setAccessibleName(QStringLiteral("All drives"));
    model->set_palette(drives_view->palette());
    // Two text lines and a margin: with a line spacing of 17 a tile gets 2 * 17 + 8 = 42 pixels,
    // and the scroll bar and both frame edges come on top.
    const int tile = 2 * drives_view->fontMetrics().lineSpacing() + 8;
    drives_view->setFixedHeight(tile + drives_view->horizontalScrollBar()->sizeHint().height()
                                + 2 * drives_view->frameWidth());
    column.add_fixed(drives_view);

    drives_problem = new QLabel;
    drives_problem->setObjectName(QStringLiteral("drives_problem"));
    drives_problem->setTextFormat(Qt::PlainText);
    drives_problem->hide();
    column.add_fixed(drives_problem);
    column.add_gap(5);

    drive_menu = new QMenu(window);
    drive_menu->setObjectName(QStringLiteral("drive_menu"));
    QAction *check_now_action = drive_menu->addAction(CHECK_NOW);
    check_now_action->setObjectName(QStringLiteral("check_now_action"));
    on(check_now_action, &QAction::triggered, this, "check_now", [this] { check_now(selected_row()); });

    // setModel created the selection model, so this connection has to come after it.
    on(drives_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, "on_drive_select",
       [this] { on_selection_changed(); });
    connect(drives_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { run_guarded("drive_menu", [&] { show_context_menu(pos); }); });
    // The Menu key and Shift+F10 open the current tile's menu, as in the
    // SMART view, whatever the platform makes of either key.
    auto *menu_keys = new QShortcut(drives_view);
    menu_keys->setKeys({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    menu_keys->setContext(Qt::WidgetShortcut);
    // This point lies outside the viewport, so show_context_menu falls back on the current tile
    // and opens the menu at its centre.
    connect(menu_keys, &QShortcut::activated, this,
            [this] { run_guarded("drive_menu", [&] { show_context_menu(QPoint(-1, -1)); }); });
    connect(drives_view, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { run_guarded("drive_activated", [&] { on_activated(index); }); });
    return {drives_view};
}

void DrivePanel::show_drives(const DriveListing &listing)
{
    // The selection is remembered by path, since the same drive may stand in another row of the
    // new listing.
    const QString keep = selected_row() >= 0 ? model->rows().at(selected_row()).drive.path : QString();
    QList<DriveRow> rows;
    for (const ListedDrive &drive : listing.list.drives)
        rows.append(row_for(drive, listing.mount_points.value(drive.name), model->rows()));
    {
        // A new listing is no new choice.
        const QSignalBlocker quiet(drives_view->selectionModel());
        model->set_rows(rows);
    }
    // With its signals blocked, the selection model told the view nothing, so the repaint is
    // requested here.
    drives_view->viewport()->update();
    // An empty path or a drive no longer listed gives a negative row, which clears the selection.
    select_quietly(keep.isEmpty() ? -1 : model->row_of(keep));
    // A chosen drive that has gone is no longer the choice; this also makes a read still waiting
    // in after_first_read do nothing.
    if (model->row_of(chosen) < 0)
        chosen.clear();
    drives_problem->setText(QStringLiteral("Could not list drives: %1").arg(listing.list.error));
    // The one line takes the strip's place.
    drives_problem->setVisible(!listing.list.error.isEmpty());
    drives_view->setVisible(listing.list.error.isEmpty());

    // Drives that came since the last round are read with the password that
    // round used, unless sudo refused it.
    QStringList unread;
    for (const DriveRow &row : model->rows()) {
        if (row.state == RowState::needs_password)
            unread.append(row.drive.path);
    }
    if (!unread.isEmpty() && !sudo_password().isEmpty() && !password_refused_seen && round_started)
        read_round(unread, {});
}

void DrivePanel::refresh_drives()
{
    status.run_in_background("refresh_drives", nullptr, QStringLiteral("Listing drives\u2026"),
                             [this](const StatusSay &) -> UiStep {
                                 // Listing runs on the worker; the model is touched only in the
                                 // returned step.
                                 const DriveListing listing = list_drive_listing();
                                 return [this, listing] { show_drives(listing); };
                             });
}

void DrivePanel::mark_readable_rows(RowState state, const QString &reason, const QStringList &only)
{
    for (int row = 0; row < model->rows().size(); ++row) {
        const ListedDrive &drive = model->rows().at(row).drive;
        // An empty list of paths means no restriction, so every row that is not virtual is marked.
        if (drive.is_virtual || (!only.isEmpty() && !only.contains(drive.path)))
            continue;
        model->change_row(row, [&](DriveRow &changed) {
            changed.state = state;
            changed.reason = reason;
        });
    }
}

void DrivePanel::take_reading(const QString &path, const DriveRow &reading)
{
    // The row is looked up by path now, not when the read began, because a new listing may have
    // moved or removed it meanwhile.
    model->change_row(model->row_of(path), [&](DriveRow &row) {
        row.state = reading.state;
        row.level = reading.level;
        row.temperature = reading.temperature;
        row.reason = reading.reason;
    });
}

void DrivePanel::check_all(const std::function<void()> &then)
{
    QStringList targets;
    for (const DriveRow &row : model->rows()) {
        if (!row.drive.is_virtual)
            targets.append(row.drive.path);
    }
    // A round the user starts gets a fresh try, as the password may have changed since the
    // refusal. read_round does not reset this itself, because show_drives calls it too.
    password_refused_seen = false;
    round_started = true;
    read_round(targets, then);
}

void DrivePanel::read_round(const QStringList &targets, const std::function<void()> &then)
{
    if (targets.isEmpty() || sudo_password().isEmpty()) {
        // The rows show that a password is needed, and the continuation still runs, as no sudo was
        // tried and none was refused.
        mark_readable_rows(RowState::needs_password, {}, targets);
        if (then)
            then();
        return;
    }
    mark_readable_rows(RowState::reading, {}, targets);
    // Set before the thread starts, so a drive chosen from now on waits instead of trying the same
    // password a second time.
    first_read_pending = true;
    CheckSettings settings;
    settings.device_exists = device_exists;
    settings.history_path = history_file_path();
    // A round leaves sleeping drives asleep; only check_now asks for waking.
    settings.wake = false;
    // Never joined, like every worker of the window; the round's own readers
    // are joined by the round.
    std::thread([self = QPointer<DrivePanel>(this), targets, settings, then] {
        run_guarded("drive round", [&] {
            run_drive_round(targets.size(), [&](qsizetype i) {
                const DriveCheck check = check_disk(targets.at(i), settings);
                // Several wrong passwords at once may lock the account: a
                // refusal of the first ends the round.
                if (password_refused(check.report)) {
                    // The waiting choice is dropped along with the round, and the continuation is
                    // not called, so neither tries the refused password again. All physical rows
                    // are marked, including those not reached.
                    post_to(self, [](DrivePanel &panel) {
                        panel.password_refused_seen = true;
                        panel.first_read_pending = false;
                        panel.after_first_read = nullptr;
                        panel.mark_readable_rows(RowState::unreadable, PASSWORD_NOT_ACCEPTED);
                    });
                    return false;
                }
                // Only the row's words go to the UI thread, not the report.
                DriveRow reading;
                take_check(reading, check);
                // The order inside the step matters: the row gets its reading first, so a waiting
                // choice of the same drive sees the fresh state, then the waiting choice starts,
                // then the continuation. Only the first target carries the continuation, so it
                // runs once per round.
                post_to(self,
                        [path = targets.at(i), reading, moved_aside = check.history.moved_aside, first = i == 0,
                         then = i == 0 ? then : nullptr](DrivePanel &panel) {
                            panel.take_reading(path, reading);
                            if (first)
                                panel.first_read_done();
                            if (then)
                                then();
                            if (!moved_aside.isEmpty())
                                emit panel.history_moved(moved_aside);
                        });
                return true;
            });
        });
    }).detach();
}

int DrivePanel::selected_row() const
{
    // Before place() there is no view and so no selection.
    if (!drives_view)
        return -1;
    const QModelIndexList selected = drives_view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void DrivePanel::select_quietly(int row)
{
    // A flag rather than blocked signals, so the view still hears of the change and repaints while
    // on_selection_changed ignores it. The signal arrives during the call, so the flag can be
    // cleared right after.
    selecting_quietly = true;
    if (row < 0)
        drives_view->selectionModel()->clearSelection();
    else
        drives_view->selectionModel()->setCurrentIndex(model->index(row), QItemSelectionModel::ClearAndSelect);
    selecting_quietly = false;
}

void DrivePanel::on_selection_changed()
{
    if (selecting_quietly)
        return;
    const int row = selected_row();
    // Clearing the selection is not a choice, and the last report stays.
    if (row < 0)
        return;
    read_chosen(row, false);
}

void DrivePanel::read_chosen(int row, bool wake)
{
    if (row < 0 || row >= model->rows().size())
        return;
    // A copy, so the checks below do not depend on what receivers of drive_chosen do to the rows.
    const DriveRow drive = model->rows().at(row);
    chosen = drive.drive.path;
    // Each choice outdates the ones before it: if choice 5 is still being read when choice 6 is
    // made, the result of 5 updates its tile but its report is not shown.
    const quint64 serial = ++selection_serial;
    emit drive_chosen(chosen);
    // The row already tells that the drive sleeps, so the message is given without starting a
    // worker or touching the drive.
    if (drive.state == RowState::asleep && !wake) {
        DriveReport report;
        report.base = chosen;
        emit report_ready({{asleep_message(chosen), QString()}}, report);
        return;
    }
    if (drive.drive.is_virtual) {
        DriveReport report;
        report.base = chosen;
        emit report_ready({{QStringLiteral("%1 is a virtual disk and has no SMART data.").arg(chosen), QString()}},
                          report);
        return;
    }
    model->change_row(row, [](DriveRow &changed) { changed.state = RowState::reading; });
    // Only one read is kept waiting, so a newer choice replaces an older one. When it runs, the
    // path must still be chosen and listed, and the row is looked up afresh. If the round's first
    // drive was the chosen one and proved asleep, the rerun just gives the asleep message, unless
    // waking was asked for.
    if (first_read_pending) {
        after_first_read = [this, path = chosen, wake] {
            if (chosen == path && model->row_of(path) >= 0)
                read_chosen(model->row_of(path), wake);
        };
        return;
    }
    CheckSettings settings;
    settings.device_exists = device_exists;
    settings.history_path = history_file_path();
    settings.wake = wake;
    std::thread([self = QPointer<DrivePanel>(this), path = chosen, settings, serial] {
        run_guarded("drive report worker", [&] {
            DriveCheck check = check_disk(path, settings);
            DriveRow reading;
            // The row's words and the asleep flag are taken before the check is moved into the
            // report.
            take_check(reading, check);
            const bool asleep = check.values.asleep;
            // Made here, on the worker: a copy of a big report holds the UI thread.
            DriveReport report = drive_report_of(std::move(check));
            if (asleep)
                report.block = {{asleep_message(path), QString()}};
            post_to(self, [path, reading, report = std::move(report), serial](DrivePanel &panel) {
                // The tile is updated even for an outdated choice, because the reading is still
                // true of that drive.
                panel.take_reading(path, reading);
                if (serial == panel.selection_serial)
                    emit panel.report_ready(report.block, report);
                if (!report.history.moved_aside.isEmpty())
                    emit panel.history_moved(report.history.moved_aside);
            });
        });
    }).detach();
}

void DrivePanel::first_read_done()
{
    // Cleared before the waiting read runs, or read_chosen would just queue itself again.
    first_read_pending = false;
    if (const std::function<void()> waiting = std::exchange(after_first_read, nullptr))
        waiting();
}

void DrivePanel::check_now(int row)
{
    if (row < 0)
        return;
    // An ordinary selection change would start a read that does not wake the drive, so the row is
    // selected quietly and read once, with waking.
    select_quietly(row);
    read_chosen(row, true);
}

void DrivePanel::show_context_menu(const QPoint &pos)
{
    // From the Menu key the point may lie beside every tile: the current one counts.
    QModelIndex index = drives_view->indexAt(pos);
    if (!index.isValid())
        index = drives_view->currentIndex();
    // Check Now is the menu's one action and has nothing to read on a virtual disk, so no menu
    // opens there.
    if (!index.isValid() || model->rows().at(index.row()).drive.is_virtual)
        return;
    // The menu's action works on the selected row, so the tile must be selected first; done
    // quietly, this starts no read.
    select_quietly(index.row());
    // A point beside the tile, as from the keyboard, is replaced by the tile's centre.
    const QPoint at = drives_view->visualRect(index).contains(pos) ? pos : drives_view->visualRect(index).center();
    drive_menu->popup(drives_view->viewport()->mapToGlobal(at));
}

void DrivePanel::on_activated(const QModelIndex &index)
{
    // Other drives were already read when they were selected, so Enter or a double click does
    // something only for a sleeping one.
    if (index.isValid() && model->rows().at(index.row()).state == RowState::asleep)
        check_now(index.row());
}

void DrivePanel::drop_choice()
{
    // The new serial keeps reports still being read from being shown, and the emptied path stops a
    // choice that waits for the round's first drive. Their tiles are still updated.
    ++selection_serial;
    chosen.clear();
    select_quietly(-1);
}

void DrivePanel::show_drive_of(const QString &disk)
{
    // A disk that is not in the strip gives a negative row, so the selection is cleared.
    select_quietly(model->row_of(disk));
}

} // namespace vellora
