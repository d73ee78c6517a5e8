#pragma once

#include "readers/drive_record.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace vellora {

// Asks where to save a file, proposing a path; empty: nowhere.
using ChooseSaveFile = std::function<QString(QWidget *parent, const QString &proposed)>;

// The Drive History window: one drive's model and serial, its records
// (newest first) in a table and over time in a chart, and a button that
// saves them as CSV. It shows what it was given and reads no file.
class DriveHistoryWindow : public QWidget {
    Q_OBJECT

public:
    DriveHistoryWindow(const QString &model, const QString &serial, const QList<DriveRecord> &records,
                       ChooseSaveFile choose_save_file, QWidget *parent);

private:
    void fill_table();
    QWidget *make_chart();
    void save_csv();

    QList<DriveRecord> records;
    ChooseSaveFile choose_save_file;
    QString serial;

    QLabel *drive_label = nullptr;
    QTableWidget *records_table = nullptr;
    QWidget *records_chart = nullptr;
    QPushButton *save_csv_button = nullptr;
};

} // namespace vellora
