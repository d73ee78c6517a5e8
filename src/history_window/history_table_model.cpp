/*
 * Answers the view's requests cell by cell from two parallel lists, records and times, which
 * set_records replaces together. Column 0 is the time, the middle columns follow
 * history_quantities() in its order and the last is the verdict, so a new quantity widens the
 * table without a change here.
 */
#include "history_window/history_table_model.h"

#include "history_window/history_charts.h"

namespace vellora {

void HistoryTableModel::set_records(const QList<DriveRecord> &shown, const QStringList &shown_times)
{
    // The reset encloses the whole swap, so attached views drop their old indexes and ask for the
    // row count again.
    beginResetModel();
    records = shown;
    times = shown_times;
    locale = grouping_locale();
    endResetModel();
}

int HistoryTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(records.size());
}

int HistoryTableModel::columnCount(const QModelIndex &parent) const
{
    // The time, the quantities, the verdict.
    return parent.isValid() ? 0 : int(history_quantities().size()) + 2;
}

QVariant HistoryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= records.size())
        return {};
    const int column = index.column();
    // With eight quantities there are ten columns: column 1 gives quantity 0, while column 0 gives
    // -1 and column 9 gives 8, both outside the list.
    const qsizetype quantity = column - 1;
    const bool is_quantity = quantity >= 0 && quantity < history_quantities().size();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(is_quantity ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const DriveRecord &record = records[index.row()];
    if (column == 0)
        return times.value(index.row());
    if (is_quantity) {
        const std::optional<qint64> &value = record.*history_quantities()[quantity].value;
        // A value the record lacks shows as an empty cell, which keeps it apart from a real 0.
        return value ? locale.toString(*value) : QString();
    }
    return verdict_word(record.verdict);
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("Date and time");
    if (section - 1 < history_quantities().size())
        return history_quantities()[section - 1].title;
    return QStringLiteral("Verdict");
}

} // namespace vellora
