/*
 * Builds the widgets empty and fills them later in two stages. A detached thread turns the records
 * into time strings and chart points, then a call queued to the UI thread passes them to
 * show_views, which fills the table and starts add_chart. That method reschedules itself through a
 * zero timer until no chart is left and filled is emitted. The window keeps its own records
 * throughout, and save_csv writes from those, so saving does not depend on the charts being in.
 */
#include "history_window/drive_history_window.h"

#include "history_window/history_table_model.h"
#include "readers/history_csv.h"
#include "widgets/guard.h"
#include "widgets/plain_tooltip.h"

#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>

namespace vellora {

namespace {

// Charts side by side in a row of the grid.
constexpr int CHART_COLUMNS = 3;
// A model or serial longer than this many average characters is elided.
constexpr int MAX_PART_CHARACTERS = 40;

} // namespace

DriveHistoryWindow::DriveHistoryWindow(const QString &model, const QString &serial_number,
                                       const QList<DriveRecord> &drive_records, ChooseSaveFile choose, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , records(drive_records)
    , choose_save_file(std::move(choose))
    , serial(serial_number)
{
    setWindowTitle(QStringLiteral("Drive History"));
    // Closing deletes the window, so it must be created with new, and work that finishes later
    // cannot assume it still exists.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);

    // Drive strings are text, never markup.
    drive_label = new QLabel;
    drive_label->setObjectName(QStringLiteral("drive_label"));
    drive_label->setTextFormat(Qt::PlainText);
    drive_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QFontMetrics metrics = drive_label->fontMetrics();
    const int part_width = metrics.averageCharWidth() * MAX_PART_CHARACTERS;
    // The model loses its end, the serial its middle, so both ends of a long serial stay visible.
    // The two-argument arg() fills both places in one pass, so a "%2" inside a model string is not
    // taken for a placeholder.
    drive_label->setText(QStringLiteral("Model: %1    Serial: %2")
                             .arg(metrics.elidedText(model, Qt::ElideRight, part_width),
                                  metrics.elidedText(serial, Qt::ElideMiddle, part_width)));
    // The full strings, since the label may show them cut.
    drive_label->setToolTip(plain_tooltip(QStringLiteral("Model: %1\nSerial: %2").arg(model, serial)));
    column->addWidget(drive_label);

    records_model = new HistoryTableModel(this);
    records_table = new QTableView;
    records_table->setObjectName(QStringLiteral("records_table"));
    records_table->setModel(records_model);
    records_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    records_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table for the charts instead of walking its cells.
    records_table->setTabKeyNavigation(false);
    records_table->verticalHeader()->hide();
    // Columns fit the rows in view: measuring 100,000 would hold the window.
    records_table->horizontalHeader()->setResizeContentsPrecision(0);
    column->addWidget(records_table, 1);

    records_chart = new QWidget;
    records_chart->setObjectName(QStringLiteral("records_chart"));
    // Constructing the layout with its parent installs it. add_chart fetches it back with a
    // static_cast, so it has to stay a QGridLayout.
    new QGridLayout(records_chart);
    records_chart->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(records_chart, 1);

    save_csv_button = new QPushButton(QStringLiteral("Save as CSV\u2026"));
    save_csv_button->setObjectName(QStringLiteral("save_csv_button"));
    column->addWidget(save_csv_button, 0, Qt::AlignRight);
    connect(save_csv_button, &QPushButton::clicked, this, [this] { run_guarded("save_csv", [this] { save_csv(); }); });
    // The starting Tab order is table, then button. Each chart is later put between last_chart and
    // the button, so last_chart begins as the table.
    setTabOrder(records_table, save_csv_button);
    last_chart = records_table;
    resize(900, 700);

    // The thread works on its own copy of the list and only carries the window pointer along.
    // Being detached, it does not make closing the window wait for it.
    std::thread([shown = records, window = QPointer<DriveHistoryWindow>(this)] {
        run_guarded("drive history views", [&] {
            HistoryViews views = prepare_history_views(shown);
            QCoreApplication *core = QCoreApplication::instance();
            if (!core)
                return;
            // The application is the context object, not the window, which may already be deleted
            // when this call is posted.
            QMetaObject::invokeMethod(
                core,
                [window, views = std::move(views)] {
                    // Checked here, on the UI thread, where the window is closed.
                    if (window)
                        run_guarded("show drive history", [&] { window->show_views(views); });
                },
                Qt::QueuedConnection);
        });
    }).detach();
}

void DriveHistoryWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape together with a modifier is passed on like any other key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DriveHistoryWindow::show_views(const HistoryViews &views)
{
    records_model->set_records(records, views.times);
    // Has to follow set_records: widths are measured from the rows the model holds at this moment.
    records_table->resizeColumnsToContents();
    add_chart(views, 0);
}

void DriveHistoryWindow::add_chart(const HistoryViews &views, qsizetype index)
{
    // Also reached on the first call when there is nothing to chart, so filled is emitted for an
    // empty history too.
    if (index >= views.charts.size()) {
        emit filled();
        return;
    }
    const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
    const ChartPoints &points = views.charts[index];
    auto *view = new QChartView(make_quantity_chart(points, views.first_ms, views.last_ms, dark));
    view->setObjectName(QStringLiteral("quantity_chart"));
    view->setAccessibleName(history_quantities()[points.quantity].title);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(220, 180);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setStyleSheet(QStringLiteral("QChartView:focus { border: 2px solid palette(highlight); }"));
    auto *grid = static_cast<QGridLayout *>(records_chart->layout());
    // Fills the grid row by row: index 4 lands in row 1, column 1.
    grid->addWidget(view, int(index) / CHART_COLUMNS, int(index) % CHART_COLUMNS);
    // With charts A and B added in turn, the order grows from table, button to table, A, button
    // and then table, A, B, button. The second call is needed to put the button back behind the
    // new chart.
    setTabOrder(last_chart, view);
    setTabOrder(view, save_csv_button);
    last_chart = view;
    // One chart per event-loop turn: building one takes a few milliseconds.
    QTimer::singleShot(0, this,
                       [this, views, index] { run_guarded("add_chart", [&] { add_chart(views, index + 1); }); });
}

void DriveHistoryWindow::save_csv()
{
    // Works on a copy, so the serial itself stays as it was. "AB-12/3 C" becomes "AB-12_3_C";
    // letters and digits outside ASCII are kept.
    QString name = serial;
    // A serial may hold characters that do not belong in a file name.
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    const QString proposed = QDir::home().filePath(QStringLiteral("vellora-history-") + name + QStringLiteral(".csv"));
    // Without a function from the caller, the standard file dialog asks for the path.
    const QString path = choose_save_file
        ? choose_save_file(this, proposed)
        : QFileDialog::getSaveFileName(this, QStringLiteral("Save as CSV"), proposed,
                                       QStringLiteral("CSV files (*.csv);;All files (*)"));
    // An empty path means the dialog was cancelled, which is no error.
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    const QByteArray bytes = history_csv(records).toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves an existing file untouched. The conditions stop at the first failure, a short
    // write included, and commit() must stay last.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                        QStringLiteral("Could not save the history to ") + path + QStringLiteral(":\n")
                            + file.errorString(),
                        QMessageBox::Ok, this);
        // The path and the system's error text are shown literally, even if they look like markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

} // namespace vellora
