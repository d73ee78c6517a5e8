// Outputs far beyond a pipe's size: whole at the root runner, and a large
// drive report shown without freezing the window.
#include "support/fake_tools.h"
#include "tools/command_runner.h"
#include "tools/password_store.h"
#include "window/vellora_app.h"
#include "window/view_text.h"
#include "window_access.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using vellora::VelloraApp;
using vellora::test::FakeTools;
using vellora::test::fill_volumes;
using vellora::test::widget;

namespace {

// How long the window stands still while both views take text in one step
// and show it: the freeze that putting a report in piece by piece avoids,
// timed on this machine as busy as it is now.
qint64 one_step_ms(VelloraApp &app, QTextEdit *smart_box, QTextEdit *output_box, const QString &text)
{
    smart_box->clear();
    output_box->clear();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    vellora::test::report_view(smart_box)->append_styled(text);
    vellora::test::report_view(output_box)->append_styled(text);
    QCoreApplication::processEvents();
    app.repaint();
    return clock.elapsed();
}

vellora::VelloraOptions every_device_exists()
{
    vellora::VelloraOptions options;
    options.device_exists = [](const QString &) { return true; };
    return options;
}

} // namespace

class TestBigOutputs : public QObject {
    Q_OBJECT

private slots:
    void init() { vellora::set_sudo_password(QStringLiteral("pw")); }
    void cleanup() { vellora::set_sudo_password(QString()); }
    void root_task_output_arrives_whole();
    void big_report_keeps_the_window_responsive_data();
    void big_report_keeps_the_window_responsive();
    void newer_report_replaces_one_still_going_in();
};

void TestBigOutputs::root_task_output_arrives_whole()
{
    FakeTools tools;
    // 20 MiB on stdout while stderr fills up too.
    tools.script(QStringLiteral("smartctl"),
                 "head -c 1048576 /dev/zero | tr '\\0' e >&2 &\n"
                 "head -c 20971520 /dev/zero | tr '\\0' o\n"
                 "wait\n");
    const vellora::RootTaskResult result =
        vellora::run_root_task_result({QStringLiteral("smartctl"), QStringLiteral("-a"), QStringLiteral("/dev/sda")});
    QVERIFY(result.succeeded);
    QCOMPARE(result.text.size(), 20971520 + 1048576);
    QVERIFY(result.text == QString(20971520, QLatin1Char('o')) + QString(1048576, QLatin1Char('e')));
}

void TestBigOutputs::big_report_keeps_the_window_responsive_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("report");

    // 2 MiB of report each.
    QString lines;
    lines.reserve(2 << 20);
    for (int i = 0; i < 32768; ++i)
        lines += QStringLiteral("Attribute line %1").arg(i).leftJustified(63) + QLatin1Char('\n');
    QTest::newRow("32768 lines of 64 characters")
        << QByteArray("i=0\nwhile [ $i -lt 32768 ]; do printf '%-63s\\n' \"Attribute line $i\"; i=$((i + 1)); done\n")
        << lines.trimmed();
    // A view lays out a line whole: one line is the hardest case.
    QTest::newRow("one line") << QByteArray("head -c 2097152 /dev/zero | tr '\\0' x\n")
                              << QString(2 << 20, QLatin1Char('x'));
}

void TestBigOutputs::big_report_keeps_the_window_responsive()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, report);
    FakeTools tools;
    tools.answer(QStringLiteral("findmnt"), "/dev/sdb\n");
    tools.script(QStringLiteral("smartctl"), script);

    VelloraApp app(every_device_exists());
    auto *volumes_box = widget<QListWidget>(app, QStringLiteral("volumes_box"));
    auto *smart_box = widget<QTextEdit>(app, QStringLiteral("smart_box"));
    auto *output_box = widget<QTextEdit>(app, QStringLiteral("output_box"));
    fill_volumes(tools, app, {{"/dev/sdb", "/mnt/b", "1111-2222"}});
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));

    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { longest_gap = qMax(longest_gap, since_tick.restart()); });
    since_tick.start();
    ticker.start(10);
    volumes_box->setCurrentRow(0);
    const QString smart_end = QLatin1String("\n\n") + report + QLatin1Char('\n');
    const QString output_whole =
        QLatin1String("Drive info for /dev/sdb:\n\n--- lsblk ---\n\n\n--- smartctl (i/A/H) ---\n") + report
        + QLatin1String("\n\n");
    // Sizes only while the ticks are counted: the whole text is asked for once,
    // after. A long line's joins add a character each, far fewer than a piece
    // holds, so the size is reached only with the last piece.
    QTRY_VERIFY_WITH_TIMEOUT(output_box->document()->characterCount() >= output_whole.size() + 1
                                 && smart_box->document()->characterCount() > smart_end.size(),
                             60000);
    // Let the views lay out the text as they would on screen.
    QTest::qWait(200);
    ticker.stop();

    QVERIFY(vellora::view_text(*smart_box->document()).endsWith(smart_end));
    QCOMPARE(vellora::view_text(*output_box->document()), output_whole);
    // A bound in the machine's own time, whether it is quiet or loaded.
    const qint64 one_step = one_step_ms(app, smart_box, output_box, report);
    QVERIFY2(longest_gap < one_step / 2,
             qPrintable(QStringLiteral("the window stood still for %1 ms; the report in one step holds it %2 ms")
                            .arg(longest_gap)
                            .arg(one_step)));
    qInfo("longest pause of the event loop: %lld ms; the report in one step: %lld ms", longest_gap, one_step);
}

void TestBigOutputs::newer_report_replaces_one_still_going_in()
{
    FakeTools tools;
    tools.script(QStringLiteral("findmnt"), "for t; do :; done\necho \"/dev/${t#/mnt/}\"\n");
    // sdb: 2 MiB of "b" lines; sdc: three lines.
    tools.script(QStringLiteral("smartctl"),
                 "for dev; do :; done\n"
                 "if [ \"$dev\" = /dev/sdb ]; then\n"
                 "  yes "
                     + QByteArray(63, 'b')
                     + " | head -n 32768\n"
                       "else printf 'c1\\nc2\\nc3\\n'; fi\n");

    VelloraApp app(every_device_exists());
    auto *volumes_box = widget<QListWidget>(app, QStringLiteral("volumes_box"));
    auto *smart_box = widget<QTextEdit>(app, QStringLiteral("smart_box"));
    auto *output_box = widget<QTextEdit>(app, QStringLiteral("output_box"));
    fill_volumes(tools, app, {{"/dev/sdb", "/mnt/sdb", "1111-2222"}, {"/dev/sdc", "/mnt/sdc", "1111-2222"}});
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));

    volumes_box->setCurrentRow(0);
    QTRY_VERIFY_WITH_TIMEOUT(output_box->toPlainText().startsWith(QLatin1String("Drive info for /dev/sdb")), 60000);
    // sdb's report is still going in, a piece per turn, when sdc's is asked for.
    volumes_box->setCurrentRow(1);
    const QString output_whole =
        QStringLiteral("Drive info for /dev/sdc:\n\n--- lsblk ---\n\n\n--- smartctl (i/A/H) ---\nc1\nc2\nc3\n\n");
    QTRY_VERIFY_WITH_TIMEOUT(output_box->toPlainText().startsWith(QLatin1String("Drive info for /dev/sdc")), 60000);
    // Time for any left-over piece of sdb's report to turn up.
    QTest::qWait(2000);
    QCOMPARE(output_box->toPlainText(), output_whole);
    QVERIFY2(smart_box->toPlainText().endsWith(QLatin1String("\n\nc1\nc2\nc3\n")),
             qPrintable(smart_box->toPlainText().right(200)));
    QVERIFY(!smart_box->toPlainText().contains(QLatin1Char('b') + QString(62, QLatin1Char('b'))));
}

QTEST_MAIN(TestBigOutputs)
#include "tst_big_outputs.moc"
