// The round that reads many drives: the first alone, then at most four at a
// time, and nothing more when the first says so.
#include "engine/drive_round.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

class TestDriveRound : public QObject {
    Q_OBJECT

private slots:
    void reads_every_drive_once_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("five") << 5;
        QTest::newRow("a shelf of 64") << 64;
    }

    void reads_every_drive_once()
    {
        QFETCH(int, count);
        std::mutex guard;
        QList<qsizetype> read;
        vellora::run_drive_round(count, [&](qsizetype i) {
            const std::lock_guard lock(guard);
            read.append(i);
            return true;
        });
        std::sort(read.begin(), read.end());
        QList<qsizetype> all;
        for (qsizetype i = 0; i < count; ++i)
            all.append(i);
        QCOMPARE(read, all);
    }

    // A first drive that refuses ends the round: nothing else is read.
    void first_refusal_ends_the_round()
    {
        std::atomic<int> reads = 0;
        vellora::run_drive_round(8, [&](qsizetype) {
            ++reads;
            return false;
        });
        QCOMPARE(reads.load(), 1);
    }

    // The first alone, then four at once (the reads after the first wait
    // until four run), never more.
    void four_at_a_time_after_the_first()
    {
        std::atomic<int> running = 0;
        std::atomic<int> most = 0;
        std::atomic<int> running_with_first = 0;
        std::atomic<bool> four_together = false;
        std::atomic<int> arrived = 0; // of the reads after the first that wait
        vellora::run_drive_round(12, [&](qsizetype i) {
            const int now = ++running;
            most = std::max(most.load(), now);
            if (i == 0)
                running_with_first = now;
            if (i >= 1 && i <= vellora::CONCURRENT_READS) {
                ++arrived;
                QElapsedTimer waited;
                waited.start();
                while (arrived.load() < vellora::CONCURRENT_READS && waited.elapsed() < 30'000)
                    std::this_thread::sleep_for(1ms);
                if (arrived.load() >= vellora::CONCURRENT_READS)
                    four_together = true;
            }
            most = std::max(most.load(), running.load());
            --running;
            return true;
        });
        QCOMPARE(running_with_first.load(), 1);
        QVERIFY(four_together.load());
        QCOMPARE(most.load(), vellora::CONCURRENT_READS);
    }
};

QTEST_GUILESS_MAIN(TestDriveRound)
#include "tst_drive_round.moc"
