// Outputs far beyond a pipe's size: whole at the root runner, and a large
// drive report shown without freezing the window.
#include "tools/command_runner.h"
#include "tools/password_store.h"
#include "support/fake_tools.h"
#include "window/vellora_app.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using vellora::VelloraApp;
using vellora::test::FakeTools;

class TestBigOutputs : public QObject {
    Q_OBJECT

private slots:
    void init() { vellora::set_sudo_password(QStringLiteral("pw")); }
    void cleanup() { vellora::set_sudo_password(QString()); }
    void root_task_output_arrives_whole();
    void big_report_keeps_the_window_responsive();
    void newer_report_replaces_one_still_going_in();
};

void TestBigOutputs::root_task_output_arrives_whole()
{
    FakeTools tools;
    // 20 MiB on stdout while stderr fills up too.
    tools.script(QStringLiteral("smartctl"), "head -c 1048576 /dev/zero | tr '\\0' e >&2 &\n"
                                             "head -c 20971520 /dev/zero | tr '\\0' o\n"
                                             "wait\n");
    const vellora::RootTaskResult result =
        vellora::run_root_task_result({QStringLiteral("smartctl"), QStringLiteral("-a"), QStringLiteral("/dev/sda")});
    QVERIFY(result.succeeded);
    QCOMPARE(result.text.size(), 20971520 + 1048576);
    QVERIFY(result.text == QString(20971520, QLatin1Char('o')) + QString(1048576, QLatin1Char('e')));
}

void TestBigOutputs::big_report_keeps_the_window_responsive()
{
    FakeTools tools;
    tools.answer(QStringLiteral("findmnt"), "/dev/sdb\n");
    // 2 MiB of report: 32768 lines of 64 characters.
    tools.script(QStringLiteral("smartctl"),
                 "i=0\nwhile [ $i -lt 32768 ]; do printf '%-63s\\n' \"Attribute line $i\"; i=$((i + 1)); done\n");
    QString report;
    report.reserve(2 << 20);
    for (int i = 0; i < 32768; ++i)
        report += QStringLiteral("Attribute line %1").arg(i).leftJustified(63) + QLatin1Char('\n');
    report = report.trimmed();

    VelloraApp app;
    app.device_exists = [](const QString &) { return true; };
    const QString line = QStringLiteral("/dev/sdb     [UUID:1111-2222  ]   1.8T total   900G free");
    {
        const QSignalBlocker quiet(app.volumes_box);
        app.volumes_box->clear();
        app.path_map.clear();
        app.volumes_box->addItem(line);
        app.path_map.insert(line, QStringLiteral("/mnt/b"));
    }
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));

    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { longest_gap = qMax(longest_gap, since_tick.restart()); });
    since_tick.start();
    ticker.start(10);
    app.volumes_box->setCurrentRow(0);
    const QString smart_end = QLatin1String("\n\n") + report + QLatin1Char('\n');
    const QString output_whole =
        QLatin1String("Drive info for /dev/sdb:\n\n--- lsblk ---\n\n\n--- smartctl (i/A/H) ---\n") + report
        + QLatin1String("\n\n");
    // Sizes only while the ticks are counted: the whole text is asked for once, after.
    QTRY_VERIFY_WITH_TIMEOUT(app.output_box->document()->characterCount() == output_whole.size() + 1
                                 && app.smart_box->document()->characterCount() > smart_end.size(),
                             60000);
    // Let the views lay out the text as they would on screen.
    QTest::qWait(200);
    ticker.stop();

    QVERIFY(app.smart_box->toPlainText().endsWith(smart_end));
    QCOMPARE(app.output_box->toPlainText(), output_whole);
#if defined(__SANITIZE_ADDRESS__)
    // Instrumented Qt calls cost several times as much; a second still
    // holds for the normal build.
    const qint64 bound = 3000;
#else
    const qint64 bound = 1000;
#endif
    QVERIFY2(longest_gap < bound, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longest_gap)));
    qInfo("longest pause of the event loop: %lld ms", longest_gap);
}

void TestBigOutputs::newer_report_replaces_one_still_going_in()
{
    FakeTools tools;
    tools.script(QStringLiteral("findmnt"), "for t; do :; done\necho \"/dev/${t#/mnt/}\"\n");
    // sdb: 2 MiB of "b" lines; sdc: three lines.
    tools.script(QStringLiteral("smartctl"),
                 "for dev; do :; done\n"
                 "if [ \"$dev\" = /dev/sdb ]; then\n"
                 "  yes " + QByteArray(63, 'b') + " | head -n 32768\n"
                 "else printf 'c1\\nc2\\nc3\\n'; fi\n");

    VelloraApp app;
    app.device_exists = [](const QString &) { return true; };
    {
        const QSignalBlocker quiet(app.volumes_box);
        app.volumes_box->clear();
        app.path_map.clear();
        for (const QLatin1String name : {QLatin1String("sdb"), QLatin1String("sdc")}) {
            const QString line = QStringLiteral("/dev/%1     [UUID:1111-2222  ]   1.8T total   900G free").arg(name);
            app.volumes_box->addItem(line);
            app.path_map.insert(line, QStringLiteral("/mnt/") + name);
        }
    }
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));

    app.volumes_box->setCurrentRow(0);
    QTRY_VERIFY_WITH_TIMEOUT(app.output_box->toPlainText().startsWith(QLatin1String("Drive info for /dev/sdb")), 60000);
    // sdb's report is still going in, a piece per turn, when sdc's is asked for.
    app.volumes_box->setCurrentRow(1);
    const QString output_whole =
        QStringLiteral("Drive info for /dev/sdc:\n\n--- lsblk ---\n\n\n--- smartctl (i/A/H) ---\nc1\nc2\nc3\n\n");
    QTRY_VERIFY_WITH_TIMEOUT(app.output_box->toPlainText().startsWith(QLatin1String("Drive info for /dev/sdc")), 60000);
    // Time for any left-over piece of sdb's report to turn up.
    QTest::qWait(2000);
    QCOMPARE(app.output_box->toPlainText(), output_whole);
    QVERIFY2(app.smart_box->toPlainText().endsWith(QLatin1String("\n\nc1\nc2\nc3\n")),
             qPrintable(app.smart_box->toPlainText().right(200)));
    QVERIFY(!app.smart_box->toPlainText().contains(QLatin1Char('b') + QString(62, QLatin1Char('b'))));
}

QTEST_MAIN(TestBigOutputs)
#include "tst_big_outputs.moc"
