// Opening the Drive History window over a long history: the longest gap
// between two turns of the event loop from the window's creation until its
// table and every chart are in and drawn. Each run opens a fresh window over
// RECORDS records (default 100,000) of five quantities; the row gives the
// median of the runs' longest gaps (default 5 runs) and the worst run.
//
//   bench_history_window [RUNS] [RECORDS]
#include "bench_stats.h"

#include "history_window/drive_history_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using vellora::DriveRecord;

namespace {

constexpr qint64 TARGET_MS = 100;
constexpr qint64 ACTION_LIMIT_MS = 120'000;

// An hour apart, newest first, values that move so every chart has a line.
QList<DriveRecord> records_of(qsizetype count)
{
    QList<DriveRecord> records;
    records.reserve(count);
    const QDateTime newest = QDateTime::currentDateTimeUtc();
    for (qsizetype i = 0; i < count; ++i) {
        DriveRecord r;
        r.model = QStringLiteral("WDC WD60EFRX-68L0BN1");
        r.serial = QStringLiteral("WD-WX11D0000000");
        r.time = newest.addSecs(-3600 * i);
        r.hours = 50'000 - i;
        r.temperature = 30 + i % 17;
        r.reallocated = (count - i) / 1000;
        r.wear = (count - i) * 100 / count;
        r.spare = 100 - (count - i) * 50 / count;
        r.media_errors = (count - i) / 5000;
        r.verdict = vellora::HealthVerdict::passed;
        records << r;
    }
    return records;
}

// Opens a window over records and turns the event loop until it is filled
// and a little after; the longest gap, or -1 when it never filled.
qint64 longest_gap(const QList<DriveRecord> &records)
{
    QElapsedTimer since_turn;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = qMax(longest, since_turn.restart()); });
    since_turn.start();
    ticker.start();

    auto *window = new vellora::DriveHistoryWindow(records.first().model, records.first().serial, records, {}, nullptr);
    bool filled = false;
    QObject::connect(window, &vellora::DriveHistoryWindow::filled, [&filled] { filled = true; });
    window->show();
    QElapsedTimer clock;
    clock.start();
    while (!filled && clock.elapsed() < ACTION_LIMIT_MS)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const bool done = filled;
    // The charts' first paint comes after the last one is added.
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ticker.stop();
    delete window;
    return done ? longest : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const qsizetype count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100'000;
    const QList<DriveRecord> records = records_of(count);
    // The main window is up when the history opens: the style, fonts and
    // platform window set-up are paid before, not by the first run.
    QWidget main_window;
    main_window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 5);

    std::vector<double> gaps;
    int lost = 0;
    for (int run = 0; run < runs; ++run) {
        const qint64 gap = longest_gap(records);
        if (gap < 0)
            ++lost;
        else
            gaps.push_back(double(gap));
    }
    const double median = bench::median(gaps);
    const double worst = gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end());
    bench::print_row("Drive History window, " + std::to_string(count) + " records: longest event-loop gap",
                     bench::ms(median) + " (worst " + bench::ms(worst) + ")", "-",
                     "median of " + std::to_string(runs) + " runs' longest event-loop gap",
                     "at most " + std::to_string(TARGET_MS) + " ms", lost == 0 && median <= double(TARGET_MS));
    if (lost > 0)
        std::printf("%d of %d runs never filled the window\n", lost, runs);
    return 0;
}
