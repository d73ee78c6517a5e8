/*
 * Boils a drive check down to one list row and serves the rows to Qt's views. take_check sorts a
 * check into a state and fills in the level, temperature or reason that goes with it. row_text and
 * row_tooltip build their strings from those fields each time data is asked for them, so a changed
 * row needs no stored text brought up to date. Callers replace the list with set_rows, or find a
 * row with row_of and edit it through change_row, which tells the views to ask again.
 */
#include "window/drive_rows.h"

#include "engine/level_words.h"
#include "readers/not_run_line.h"
#include "widgets/plain_tooltip.h"
#include "window/styles.h"

#include <QBrush>
#include <cmath>

namespace vellora {

namespace {

// lsblk's transport names as people know them.
QString transport_words(const QString &tran)
{
    if (tran.isEmpty())
        return QStringLiteral("unknown");
    if (tran == QLatin1String("nvme"))
        return QStringLiteral("NVMe");
    return tran.toUpper();
}

} // namespace

QString size_words(qint64 bytes)
{
    static constexpr const char *UNITS[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes);
    int unit = 0;
    // The bound is 999.5 because anything from there up would round to 1000: 999500 bytes become
    // 0.9995 MB and show as "1 MB", not "1000 kB". The unit test keeps the index inside UNITS.
    while (value >= 999.5 && unit < 6) {
        value /= 1000.0;
        ++unit;
    }
    // Below 10 one decimal, as "1.5 TB"; a whole number shows none.
    const double rounded = value < 9.95 ? std::round(value * 10.0) / 10.0 : std::round(value);
    // Decided on the rounded value, so 1.96 TB, rounded to 2.0, shows as "2 TB".
    const QString number = QString::number(rounded, 'f', rounded == std::floor(rounded) ? 0 : 1);
    return number + QLatin1Char(' ') + QLatin1String(UNITS[unit]);
}

QString state_words(const DriveRow &row)
{
    switch (row.state) {
    case RowState::needs_password:
        return QStringLiteral("Enter the password to read its health.");
    case RowState::reading:
        return QStringLiteral("Reading\u2026");
    case RowState::asleep:
        return QStringLiteral("Asleep \u2013 not woken");
    case RowState::virtual_disk:
        return QStringLiteral("Virtual disk \u2013 no SMART data");
    case RowState::unreadable:
        return QStringLiteral("Could not read: %1").arg(row.reason);
    case RowState::read:
        break;
    }
    const QString word = level_word(row.level);
    // Tests whether there is a temperature, not its value, so a reading of 0 is still shown.
    return row.temperature ? QStringLiteral("%1 \u2013 %2 \u00B0C").arg(word).arg(*row.temperature) : word;
}

QString row_text(const DriveRow &row)
{
    const QString model = row.drive.model.isEmpty() ? QStringLiteral("Unknown model") : row.drive.model;
    // One arg call with all four strings fills the places in a single pass; in a chain, a model
    // name holding "%3" would itself be filled in.
    return QStringLiteral("%1 \u2013 %2 \u2013 %3\n%4")
        .arg(row.drive.path, model, size_words(row.drive.size), state_words(row));
}

QString row_tooltip(const DriveRow &row)
{
    const QString serial = row.drive.serial.isEmpty() ? QStringLiteral("none given") : row.drive.serial;
    const QString mounted =
        row.mount_points.isEmpty() ? QStringLiteral("nothing") : row.mount_points.join(QStringLiteral(", "));
    return QStringLiteral("Transport: %1\nSerial: %2\nMounted: %3")
        .arg(row.drive.is_virtual ? QStringLiteral("virtio") : transport_words(row.drive.transport), serial, mounted);
}

void take_check(DriveRow &row, const DriveCheck &check)
{
    // Cleared before the early returns below, so a drive now asleep does not keep an old
    // temperature or reason. The level may stay old: state_words and data use it only in the read
    // state.
    row.temperature.reset();
    row.reason.clear();
    if (check.values.asleep) {
        row.state = RowState::asleep;
        return;
    }
    // Recognised by its wording alone; a report that puts it differently goes on to the tests
    // below.
    if (check.report.contains(QLatin1String("No sudo password set."))) {
        row.state = RowState::needs_password;
        return;
    }
    // Tested ahead of unreadable_reason, so a refused password gives the same fixed reason on each
    // row.
    if (password_refused(check.report)) {
        row.state = RowState::unreadable;
        row.reason = PASSWORD_NOT_ACCEPTED;
        return;
    }
    if (const QString reason = unreadable_reason(check); !reason.isEmpty()) {
        row.state = RowState::unreadable;
        // One line, however long the tool's answer.
        row.reason = reason.section(QLatin1Char('\n'), 0, 0).left(160);
        return;
    }
    row.state = RowState::read;
    row.level = check.assessment.level;
    row.temperature = check.values.temperature;
}

int DriveListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : int(drive_rows.size());
}

QVariant DriveListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= drive_rows.size())
        return {};
    const DriveRow &row = drive_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row_text(row);
    case Qt::ToolTipRole:
        return plain_tooltip(row_tooltip(row));
    case Qt::ForegroundRole: {
        // An empty answer leaves the view's own text colour, here for the states that carry no
        // verdict.
        if (row.state != RowState::read && row.state != RowState::unreadable)
            return {};
        const QString style = row.state == RowState::read ? level_style(row.level) : QStringLiteral("fail");
        if (style.isEmpty())
            return {};
        return analysis_style(style, palette).foreground();
    }
    default:
        return {};
    }
}

void DriveListModel::set_rows(const QList<DriveRow> &rows)
{
    // A reset makes attached views drop their selection and current row; use change_row to update
    // a single drive.
    beginResetModel();
    drive_rows = rows;
    endResetModel();
}

int DriveListModel::row_of(const QString &path) const
{
    for (int i = 0; i < drive_rows.size(); ++i) {
        if (drive_rows.at(i).drive.path == path)
            return i;
    }
    return -1;
}

void DriveListModel::change_row(int row, const std::function<void(DriveRow &)> &change)
{
    // Takes the -1 of a failed row_of and does nothing.
    if (row < 0 || row >= drive_rows.size())
        return;
    // change holds a reference into drive_rows, so it must not replace the list while it runs.
    change(drive_rows[row]);
    emit dataChanged(index(row), index(row));
}

void DriveListModel::set_palette(const QPalette &palette_)
{
    palette = palette_;
    // The colours from data depend on the palette, so the views must ask for every row again. An
    // empty list has no first or last index to name.
    if (!drive_rows.isEmpty())
        emit dataChanged(index(0), index(int(drive_rows.size()) - 1));
}

} // namespace vellora
