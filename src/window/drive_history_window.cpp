/*
 * Builds a window that shows one drive's records as a table and a line chart and writes them out
 * as CSV. The constructor does all the building from its own copy of the records, so later
 * readings do not appear in an open window. Table, chart and CSV all use that one list, which must
 * be newest first: the chart walks it backwards and takes its time range from the two ends. Saving
 * asks for a path, through the given chooser or a file dialog, and reports a failure in a message
 * box.
 */
#include "window/drive_history_window.h"

#include "readers/history_csv.h"
#include "window/guard.h"

#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtCharts/QChartView>

namespace vellora {

namespace {

// The order must match the cells built in fill_table, and the number of titles sets the number of
// columns: a cell added there needs a title here.
const QStringList COLUMN_TITLES = {
    QStringLiteral("Date and time"), QStringLiteral("Hours"),    QStringLiteral(u"Temperature (\u00B0C)"),
    QStringLiteral("Reallocated"),   QStringLiteral("Wear (%)"), QStringLiteral("Spare (%)"),
    QStringLiteral("Media errors"),  QStringLiteral("Verdict")};

// A value the drive did not report gives an empty cell, which keeps it apart from a real 0.
QString shown(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QString();
}

// One line of the chart.
struct ChartLine {
    QString name;
    // A pointer to the record's field, so one loop in make_chart can draw every line; a further
    // line needs just another entry in the table below.
    std::optional<qint64> DriveRecord::*value;
};
const ChartLine CHART_LINES[] = {
    {QStringLiteral(u"Temperature (\u00B0C)"), &DriveRecord::temperature},
    {QStringLiteral("Reallocated sectors"), &DriveRecord::reallocated},
    {QStringLiteral("Media errors"), &DriveRecord::media_errors},
    {QStringLiteral("Wear (%)"), &DriveRecord::wear},
    {QStringLiteral("Spare (%)"), &DriveRecord::spare},
};

} // namespace

DriveHistoryWindow::DriveHistoryWindow(const QString &model, const QString &serial_number,
                                       const QList<DriveRecord> &drive_records, ChooseSaveFile choose, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , records(drive_records)
    , choose_save_file(std::move(choose))
    , serial(serial_number)
{
    setWindowTitle(QStringLiteral("Drive History"));
    // Closing destroys the window, so whoever keeps a pointer to it needs one that notices, such
    // as a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);

    drive_label = new QLabel(QStringLiteral("Model: %1    Serial: %2").arg(model, serial));
    drive_label->setObjectName(QStringLiteral("drive_label"));
    drive_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(drive_label);

    records_table = new QTableWidget(0, int(COLUMN_TITLES.size()));
    records_table->setObjectName(QStringLiteral("records_table"));
    records_table->setHorizontalHeaderLabels(COLUMN_TITLES);
    records_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    records_table->verticalHeader()->hide();
    fill_table();
    column->addWidget(records_table, 1);

    records_chart = make_chart();
    records_chart->setObjectName(QStringLiteral("records_chart"));
    records_chart->setMinimumHeight(240);
    column->addWidget(records_chart, 1);

    save_csv_button = new QPushButton(QStringLiteral("Save as CSV\u2026"));
    save_csv_button->setObjectName(QStringLiteral("save_csv_button"));
    column->addWidget(save_csv_button, 0, Qt::AlignRight);
    connect(save_csv_button, &QPushButton::clicked, this, [this] { run_guarded("save_csv", [this] { save_csv(); }); });
    resize(820, 600);
}

void DriveHistoryWindow::fill_table()
{
    // The rows must exist before setItem is called, as items outside the table's size are not
    // placed.
    records_table->setRowCount(int(records.size()));
    for (int row = 0; row < records.size(); ++row) {
        const DriveRecord &r = records[row];
        const QStringList cells = {r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                   shown(r.hours),
                                   shown(r.temperature),
                                   shown(r.reallocated),
                                   shown(r.wear),
                                   shown(r.spare),
                                   shown(r.media_errors),
                                   verdict_word(r.verdict)};
        for (int col = 0; col < cells.size(); ++col)
            records_table->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    records_table->resizeColumnsToContents();
}

QWidget *DriveHistoryWindow::make_chart()
{
    auto *chart = new QChart;
    auto *time_axis = new QDateTimeAxis;
    time_axis->setFormat(QStringLiteral("yyyy-MM-dd"));
    auto *value_axis = new QValueAxis;
    value_axis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(time_axis, Qt::AlignBottom);
    chart->addAxis(value_axis, Qt::AlignLeft);
    // The value axis starts from 0 to 1 and only widens. Temperatures of 35 and 41 give 0 to 41,
    // and records holding nothing but zeros still give an axis with some height.
    qint64 low = 0;
    qint64 high = 1;
    for (const ChartLine &line : CHART_LINES) {
        auto *series = new QLineSeries;
        series->setName(line.name);
        // Oldest first, so the line runs forward in time.
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            // Records without this value are skipped, so the line joins the neighbouring points
            // instead of dropping to 0.
            if (const std::optional<qint64> &value = (*it).*line.value) {
                // QDateTimeAxis takes its positions as milliseconds since the epoch.
                series->append(qreal(it->time.toMSecsSinceEpoch()), qreal(*value));
                low = std::min(low, *value);
                high = std::max(high, *value);
            }
        }
        // A value no record has gets no line and no legend entry. The chart does not own the
        // series yet, so it is deleted here.
        if (series->count() == 0) {
            delete series;
            continue;
        }
        chart->addSeries(series);
        // Both the axes and the series must already belong to the chart before they can be
        // attached to each other.
        series->attachAxis(time_axis);
        series->attachAxis(value_axis);
    }
    value_axis->setRange(qreal(low), qreal(high));
    if (!records.isEmpty()) {
        // The list is newest first, so its last record is the start of the time axis.
        const QDateTime first = records.last().time.toLocalTime();
        const QDateTime last = records.first().time.toLocalTime();
        // One record still needs an axis of some width.
        time_axis->setRange(first, last > first ? last : first.addSecs(3600));
    }
    return new QChartView(chart);
}

void DriveHistoryWindow::save_csv()
{
    // Only letters, digits and hyphens are kept, so the serial "AB 12/3-X" is proposed as
    // vellora-history-AB_12_3-X.csv.
    QString name = serial;
    // A serial may hold characters that do not belong in a file name.
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    const QString proposed = QDir::home().filePath(QStringLiteral("vellora-history-") + name + QStringLiteral(".csv"));
    const QString path = choose_save_file
        ? choose_save_file(this, proposed)
        : QFileDialog::getSaveFileName(this, QStringLiteral("Save as CSV"), proposed,
                                       QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an existing file as it was.
    QSaveFile file(path);
    const QByteArray bytes = history_csv(records).toUtf8();
    // The order matters: each step runs only if the one before it succeeded, and a short write
    // counts as a failure, so incomplete data is not committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        QMessageBox::critical(this, QStringLiteral("Error"),
                              QStringLiteral("Could not save the history to ") + path + QStringLiteral(":\n")
                                  + file.errorString());
    }
}

} // namespace vellora
