#pragma once

#include "readers/drive_record.h"

#include <QAbstractTableModel>
#include <QList>
#include <QLocale>
#include <QStringList>

namespace vellora {

// The records of one drive, newest first, as table rows: the time, each
// quantity of history_quantities() and the verdict. Cells are plain text.
class HistoryTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows records, with each one's time as times gives it (made on a
    // worker: formatting 100,000 local times takes a while).
    void set_records(const QList<DriveRecord> &records, const QStringList &times);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<DriveRecord> records;
    QStringList times;
    QLocale locale;
};

} // namespace vellora
