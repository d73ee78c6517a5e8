#pragma once

#include "history_window/history_charts.h"
#include "readers/drive_record.h"
#include "widgets/history_module_entry.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace vellora {

class HistoryTableModel;

// The Drive History window: one drive's model and serial, its records
// (newest first) in a table and one small chart per quantity that has
// values, and a button that saves them as CSV. It shows what it was given
// and reads no file; the table's times and the charts' points are worked out
// on a worker, so a long history never holds the window. Tab moves between
// the table, the charts and the button; Escape closes.
class DriveHistoryWindow : public QWidget {
    Q_OBJECT

public:
    DriveHistoryWindow(const QString &model, const QString &serial, const QList<DriveRecord> &records,
                       ChooseSaveFile choose_save_file, QWidget *parent);

signals:
    // The table and every chart are in.
    void filled();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void show_views(const HistoryViews &views);
    void add_chart(const HistoryViews &views, qsizetype index);
    void save_csv();

    QList<DriveRecord> records;
    ChooseSaveFile choose_save_file;
    QString serial;

    QLabel *drive_label = nullptr;
    HistoryTableModel *records_model = nullptr;
    QTableView *records_table = nullptr;
    QWidget *records_chart = nullptr; // holds one chart per quantity
    QWidget *last_chart = nullptr;    // the last in the Tab order so far
    QPushButton *save_csv_button = nullptr;
};

} // namespace vellora
