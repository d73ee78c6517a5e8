// The Drive History window: its table, one chart per quantity with values,
// axes that hold 64-bit counts, a single record, readable colours on light
// and dark palettes, the keyboard, and drive strings shown as text.
#include "history_window/drive_history_window.h"
#include "history_window/history_charts.h"
#include "widgets/contrast.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTextDocument>
#include <QValueAxis>
#include <QtTest>

using vellora::DriveHistoryWindow;
using vellora::DriveRecord;

namespace {

// The chart's title with its unit, used both to look the chart up and to compare titles, so it
// must match the window's text exactly.
const QString TEMPERATURE = QStringLiteral(u"Temperature (\u00B0C)");
// Fixed in UTC so that the milliseconds compared with chart points do not depend on the machine's
// time zone.
const QDateTime START = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);

// A record of drive S1 at START plus minutes, with a temperature and a
// reallocated count when given.
DriveRecord record(qint64 minutes, std::optional<qint64> temperature, std::optional<qint64> reallocated = {})
{
    DriveRecord r;
    r.model = QStringLiteral("Disk");
    r.serial = QStringLiteral("S1");
    // Minutes become seconds here: record(120, ...) lies 7200 s after START, at 10:00 UTC.
    r.time = START.addSecs(minutes * 60);
    r.temperature = temperature;
    r.reallocated = reallocated;
    r.verdict = vellora::HealthVerdict::passed;
    return r;
}

// Newest first, as the history gives them.
QList<DriveRecord> newest_first(QList<DriveRecord> records)
{
    // The list is taken by value, so tests can go on indexing their own copy oldest first.
    std::reverse(records.begin(), records.end());
    return records;
}

// A shown window over records once its table and charts are in.
QPointer<DriveHistoryWindow> open_window(const QList<DriveRecord> &records, const QString &model = "Disk",
                                         const QString &serial = "S1")
{
    auto *window = new DriveHistoryWindow(model, serial, records, {}, nullptr);
    QSignalSpy filled(window, &DriveHistoryWindow::filled);
    window->show();
    // On a timeout the window is destroyed here and the caller gets null, which each test checks
    // before going on. On success the caller owns the window and must delete it.
    if (!QTest::qWaitForWindowExposed(window) || !filled.wait(60000)) {
        delete window;
        return nullptr;
    }
    return window;
}

QList<QChartView *> charts(const QWidget *window)
{
    // The search goes by object name through all descendants. Tests also rely on the order of the
    // result: it is compared with the expected titles and with the Tab order.
    return window->findChildren<QChartView *>("quantity_chart");
}

QStringList titles(const QWidget *window)
{
    QStringList found;
    for (const QChartView *view : charts(window))
        found << view->chart()->title();
    return found;
}

QChart *chart_titled(const QWidget *window, const QString &title)
{
    for (const QChartView *view : charts(window)) {
        if (view->chart()->title() == title)
            return view->chart();
    }
    return nullptr;
}

template <typename Axis> Axis *axis_of(const QChart *chart, Qt::Orientation orientation)
{
    // Null means either that the chart does not have exactly one axis in this direction or that
    // the axis is of another type, so a single QVERIFY on the result covers both.
    const QList<QAbstractAxis *> axes = chart->axes(orientation);
    return axes.size() == 1 ? qobject_cast<Axis *>(axes.first()) : nullptr;
}

// The texts the chart's scene draws, title and labels.
QStringList drawn_texts(const QChart *chart)
{
    QStringList texts;
    for (const QGraphicsItem *item : chart->scene()->items()) {
        // Scene items are not all QObjects, so dynamic_cast picks out the text items; lines, paths
        // and other shapes give null and are passed over. toPlainText() drops any markup in which
        // a label is kept.
        if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(item); text && text->isVisible())
            texts << text->toPlainText();
    }
    return texts;
}

} // namespace

// Each test opens its own window and deletes it through a scope guard. The guard is needed because
// a failing QVERIFY or QCOMPARE returns from the function at once. A slot ending in _data supplies
// the rows for the slot of the same name.
class TestHistoryWindow : public QObject {
    Q_OBJECT

private slots:
    void one_chart_per_quantity_with_values();
    void axis_holds_64_bit_counts_data();
    void axis_holds_64_bit_counts();
    void time_axis_data();
    void time_axis();
    void colours_readable_data();
    void colours_readable();
    void keyboard_moves_and_closes();
    void drive_strings_shown_as_text_data();
    void drive_strings_shown_as_text();
};

void TestHistoryWindow::one_chart_per_quantity_with_values()
{
    // Oldest first: 35 degrees at 08:00, no temperature but a count of 0 at 09:00, then 41 degrees
    // and a count of 8 at 10:00. Each quantity thus has one record without a value.
    QList<DriveRecord> records = {record(0, 35), record(60, {}, 0), record(120, 41, 8)};
    records[1].hours = 1000; // in the table only
    QPointer<DriveHistoryWindow> window = open_window(newest_first(records));
    QVERIFY(window);
    const auto cleanup = qScopeGuard([&] { delete window; });

    QCOMPARE(titles(window), QStringList({TEMPERATURE, "Reallocated"}));
    for (const QChartView *view : charts(window)) {
        QVERIFY(axis_of<QDateTimeAxis>(view->chart(), Qt::Horizontal));
        QVERIFY(axis_of<QValueAxis>(view->chart(), Qt::Vertical));
    }
    const QChart *temperature = chart_titled(window, TEMPERATURE);
    // The 09:00 record has no temperature, so the series must hold two points, not three with a
    // gap filled by zero. The x values are milliseconds since the epoch.
    QCOMPARE(qobject_cast<QLineSeries *>(temperature->series().first())->points(),
             QList<QPointF>(
                 {{double(START.toMSecsSinceEpoch()), 35}, {double(START.addSecs(7200).toMSecsSinceEpoch()), 41}}));
    // Its own axis: the temperatures are not squeezed against a count.
    const auto *degrees = axis_of<QValueAxis>(temperature, Qt::Vertical);
    // The values 35 and 41 fit within 30 to 50. If the axis also had to hold the counts 0 and 8,
    // its minimum would fall below 30 and this would fail.
    QVERIFY2(degrees->min() >= 30 && degrees->max() <= 50, qPrintable(QString::number(degrees->max())));

    const QAbstractItemModel *table = window->findChild<QTableView *>("records_table")->model();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->headerData(1, Qt::Horizontal).toString(), "Hours");
    // Row 1 is the 09:00 record, the only one with hours. The cell groups the digits, and no chart
    // title was expected for this quantity above.
    QCOMPARE(table->index(1, 1).data().toString(), "1,000");
    QCOMPARE(table->index(0, table->columnCount() - 1).data().toString(), "PASSED");
}

void TestHistoryWindow::axis_holds_64_bit_counts_data()
{
    QTest::addColumn<QList<qint64>>("counts"); // oldest first, an hour apart
    QTest::addColumn<QString>("newest");       // the table's cell

    // 5,000,000,000 is above 4,294,967,295, the largest unsigned 32-bit number, so a count cut to
    // 32 bits would show up here.
    QTest::newRow("one record") << QList<qint64>{5'000'000'000} << "5,000,000,000";
    QTest::newRow("rising from 0") << QList<qint64>{0, 5'000'000'000} << "5,000,000,000";
    // Doubles near 5 * 10^18 are 1024 apart, so the chart cannot keep the final 1. The table cell
    // must still show it, which proves the cell is not filled from a double.
    QTest::newRow("near the 64-bit end") << QList<qint64>{4'000'000'000'000'000'000, 5'000'000'000'000'000'001}
                                         << "5,000,000,000,000,000,001";
}

void TestHistoryWindow::axis_holds_64_bit_counts()
{
    QFETCH(QList<qint64>, counts);
    QFETCH(QString, newest);
    QList<DriveRecord> records;
    for (qsizetype i = 0; i < counts.size(); ++i)
        records << record(i * 60, {}, counts[i]);
    QPointer<DriveHistoryWindow> window = open_window(newest_first(records));
    QVERIFY(window);
    const auto cleanup = qScopeGuard([&] { delete window; });
    const QChart *chart = chart_titled(window, "Reallocated");
    QVERIFY(chart);

    // Accepts "0", "950" and "5,000,000,000", and rejects "5000000000", "5e+09", "2.5" and
    // negative numbers.
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})*$"));
    QStringList labels;
    // The value axis's labels: all drawn texts but the title and the times.
    static const QRegularExpression time(QStringLiteral("^(\\d{4}-)?\\d\\d-\\d\\d( \\d\\d:\\d\\d)?$"));
    // Reads the scene afresh on each call, so it can be polled until the labels have been laid
    // out.
    const auto value_labels = [&] {
        QStringList found;
        for (const QString &text : drawn_texts(chart)) {
            if (!text.isEmpty() && text != chart->title() && !time.match(text).hasMatch())
                found << text;
        }
        return found;
    };
    // The assignment inside the condition keeps the labels that ended the wait, and the checks
    // below use them.
    QTRY_VERIFY_WITH_TIMEOUT(!(labels = value_labels()).isEmpty(), 60000);
    double highest = 0;
    for (const QString &label : labels) {
        QVERIFY2(grouped.match(label).hasMatch(), qPrintable(labels.join(" | ")));
        highest = std::max(highest, QString(label).remove(',').toDouble());
    }
    // In each data row the last count is the largest, so the top label must reach it. Both sides
    // are doubles, so the count ending in 1 is rounded before it is compared.
    QVERIFY2(highest >= double(counts.last()), qPrintable(labels.join(" | ")));
    const auto *axis = axis_of<QValueAxis>(chart, Qt::Vertical);
    QVERIFY(axis->min() >= 0);
    QVERIFY(axis->min() <= double(counts.first()) && axis->max() >= double(counts.last()));

    const QAbstractItemModel *table = window->findChild<QTableView *>("records_table")->model();
    // Row 0 is the newest record and column 3 holds the reallocated count, here compared digit by
    // digit as text.
    QCOMPARE(table->index(0, 3).data().toString(), newest);
}

void TestHistoryWindow::time_axis_data()
{
    QTest::addColumn<QList<qint64>>("minutes"); // of each record, oldest first
    QTest::addColumn<QString>("format");

    QTest::newRow("one record") << QList<qint64>{0} << "MM-dd HH:mm";
    QTest::newRow("one morning") << QList<qint64>{0, 20, 180} << "MM-dd HH:mm";
    // 48 * 60 - 1 is 2879 minutes, one short of two days, and must still show the time of day. The
    // next row, at ten days, must show the year and no time.
    QTest::newRow("just under two days") << QList<qint64>{0, 48 * 60 - 1} << "MM-dd HH:mm";
    QTest::newRow("ten days") << QList<qint64>{0, 10 * 24 * 60} << "yyyy-MM-dd";
}

void TestHistoryWindow::time_axis()
{
    QFETCH(QList<qint64>, minutes);
    QFETCH(QString, format);
    QList<DriveRecord> records;
    for (const qint64 m : minutes)
        records << record(m, 40);
    QPointer<DriveHistoryWindow> window = open_window(newest_first(records));
    QVERIFY(window);
    const auto cleanup = qScopeGuard([&] { delete window; });
    const QChart *chart = chart_titled(window, TEMPERATURE);
    QVERIFY(chart);

    const auto *time = axis_of<QDateTimeAxis>(chart, Qt::Horizontal);
    QCOMPARE(time->format(), format);
    // Every record is drawn as a point inside the axes, a lone one too.
    const auto *series = qobject_cast<QLineSeries *>(chart->series().first());
    // A line through a single point has no length, so without visible points a lone record would
    // leave the chart empty.
    QVERIFY(series->pointsVisible());
    QCOMPARE(series->count(), minutes.size());
    for (const QPointF &point : series->points()) {
        // The comparisons are strict: even one record needs room on both sides, so an axis whose
        // minimum equals its maximum fails.
        QVERIFY(point.x() > double(time->min().toMSecsSinceEpoch()));
        QVERIFY(point.x() < double(time->max().toMSecsSinceEpoch()));
        const auto *values = axis_of<QValueAxis>(chart, Qt::Vertical);
        QVERIFY(point.y() > values->min() && point.y() < values->max());
    }
}

void TestHistoryWindow::colours_readable_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
}

void TestHistoryWindow::colours_readable()
{
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    // The palette belongs to the whole application and would leak into later tests. This guard is
    // made before the window's, so it runs after it and the window is gone when the palette
    // changes back.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    // The palette has to be in place before open_window(), as the window is built and its charts
    // are filled in there.
    if (dark) {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
        palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        palette.setColor(QPalette::Base, QColor(0x18, 0x18, 0x1c));
        palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(palette);
    }
    QList<DriveRecord> records = {record(0, 35, 0), record(60, 36, 1)};
    // Wear, spare and media errors are set in the older record only. One value is enough for a
    // chart, even a zero, so with temperature and reallocated count there are five.
    records[0].wear = 3;
    records[0].spare = 100;
    records[0].media_errors = 0;
    QPointer<DriveHistoryWindow> window = open_window(newest_first(records));
    QVERIFY(window);
    const auto cleanup = qScopeGuard([&] { delete window; });
    QCOMPARE(charts(window).size(), 5);

    for (const QChartView *view : charts(window)) {
        const QChart *chart = view->chart();
        QCOMPARE(chart->theme(), dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
        const QColor line = qobject_cast<QLineSeries *>(chart->series().first())->pen().color();
        QList<QColor> background;
        // gradient() is null for a plain brush, and then its single colour is used. For a gradient
        // every stop is collected, because the line may cross any part of the background.
        if (const QGradient *gradient = chart->backgroundBrush().gradient()) {
            for (const QGradientStop &stop : gradient->stops())
                background << stop.second;
        } else {
            background << chart->backgroundBrush().color();
        }
        for (const QColor &colour : background) {
            QVERIFY2(vellora::contrast_ratio(line, colour) >= 3.0,
                     qPrintable(chart->title() + ": " + line.name() + " on " + colour.name()));
        }
    }
}

void TestHistoryWindow::keyboard_moves_and_closes()
{
    QPointer<DriveHistoryWindow> window = open_window(newest_first({record(0, 35, 0), record(60, 36, 1)}));
    QVERIFY(window);
    const auto cleanup = qScopeGuard([&] { delete window; });
    // QApplication::focusWidget() is null while no window of the application is active, so key
    // presses must wait for activation.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *table = window->findChild<QTableView *>("records_table");
    auto *button = window->findChild<QPushButton *>("save_csv_button");
    const QList<QChartView *> shown = charts(window);
    QCOMPARE(shown.size(), 2);

    table->setFocus();
    // The table has the focus at the start and is also the last entry, so the loop checks that Tab
    // wraps round. The backward list walks the same ring the other way.
    const QList<QWidget *> forward = {shown[0], shown[1], button, table};
    for (QWidget *next : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    const QList<QWidget *> backward = {button, shown[1], shown[0], table};
    for (QWidget *next : backward) {
        // Shift+Tab reaches widgets as Key_Backtab with the Shift modifier, so both are sent.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    QTest::keyClick(shown[1], Qt::Key_Tab);
    // Escape goes to the widget with the focus, not to the window, so it must pass up from a child
    // to have an effect.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The QPointer turns null only when the window object is destroyed, so hiding it is not
    // enough. The guard then deletes a null pointer, which does nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!window, 60000);
}

void TestHistoryWindow::drive_strings_shown_as_text_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("elided");

    // If this were taken as rich text the tags would vanish and only the heading's X would be left
    // to read. It is short enough to be shown whole.
    QTest::newRow("markup") << "<img src=/dev/zero><h1>X</h1>" << false;
    QTest::newRow("long") << QString(300, QLatin1Char('M')) << true;
}

void TestHistoryWindow::drive_strings_shown_as_text()
{
    QFETCH(QString, model);
    QFETCH(bool, elided);
    const QString serial = "<b>S1</b>";
    QPointer<DriveHistoryWindow> window = open_window(newest_first({record(0, 35)}), model, serial);
    QVERIFY(window);
    const auto cleanup = qScopeGuard([&] { delete window; });
    const auto *label = window->findChild<QLabel *>("drive_label");

    QCOMPARE(label->textFormat(), Qt::PlainText);
    if (elided) {
        // U+2026 is the ellipsis. Both halves are needed: the text must be marked as cut, and the
        // full 300 letters must be gone.
        QVERIFY2(label->text().contains(QChar(0x2026)) && !label->text().contains(model), qPrintable(label->text()));
    } else {
        QCOMPARE(label->text(), "Model: " + model + "    Serial: " + serial);
    }
    // The tooltip as it is shown: the whole strings, as they are.
    QTextDocument tooltip;
    // The tooltip is parsed as HTML and read back as plain text. Unescaped tags would be consumed
    // by the parser, so the serial "<b>S1</b>" comes back whole only if the window escaped it.
    tooltip.setHtml(label->toolTip());
    QVERIFY2(tooltip.toPlainText().contains("Model: " + model), qPrintable(tooltip.toPlainText()));
    QVERIFY2(tooltip.toPlainText().contains("Serial: " + serial), qPrintable(tooltip.toPlainText()));
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_history_window.moc"
