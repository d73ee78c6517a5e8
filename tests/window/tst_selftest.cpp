#include "window/vellora_app.h"

#include "tools/password_store.h"
#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "unstartable_sudo.h"
#include "window_access.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QTemporaryFile>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdio>
#include <unistd.h>

using namespace std::chrono_literals;

namespace vellora {

namespace {

const QString HEAD = QStringLiteral("\n--- SELF-TEST LOG ---\n");

const QString BANNER = QStringLiteral(
    "smartctl 7.3 2022-02-28 r5338 [x86_64-linux-6.1.0-18-amd64] (local build)\n"
    "Copyright (C) 2002-22, Bruce Allen, Christian Franke, www.smartmontools.org\n\n");
const QString NONE_LOGGED = BANNER + QStringLiteral(
    "=== START OF READ SMART DATA SECTION ===\n"
    "No self-tests have been logged.  [To run self-tests, use: smartctl -t]\n");
const QString STARTED = BANNER + QStringLiteral(
    "=== START OF OFFLINE IMMEDIATE AND SELF-TEST SECTION ===\n"
    "Testing has begun.\n"
    "Please wait 2 minutes for test to complete.\n");
const QString LOG_HEADING = BANNER + QStringLiteral(
    "=== START OF READ SMART DATA SECTION ===\n"
    "SMART Self-test log structure revision number 1\n"
    "Num  Test_Description    Status                  Remaining  LifeTime(hours)  LBA_of_first_error\n");
const QString PASSED_LINE =
    QStringLiteral("# 1  Short offline       Completed without error       00%      1234         -");
const QString RUNNING_LINE =
    QStringLiteral("# 1  Short offline       Self-test routine in progress 90%      1234         -");
const QString NO_PASSWORD = QStringLiteral("\u26A0 No sudo password set.");
const QString REFUSED = QStringLiteral("Sorry, try again.\nsudo: 1 incorrect password attempt");

const QString PASSED = QStringLiteral("\u2705 Test completed without error.");
const QString ABORTED = QStringLiteral("\u26A0\uFE0F Test aborted (often due to activity).");
const QString STILL_RUNNING = QStringLiteral("\u2139\uFE0F Test is still in progress.");
const QString NO_NEW_RESULT =
    QStringLiteral("No completed tests found. The test may still be running or logging is unsupported.");
const QString UNPARSED = QStringLiteral("Could not parse self-test status.");

// Real logs: two passed tests on an ATA disk and on an NVMe drive.
QString ata_log()
{
    return QString::fromUtf8(test::fixture(QStringLiteral("selftest_runs/ata-two-passed-tests.txt")));
}

QString nvme_log()
{
    return QString::fromUtf8(test::fixture(QStringLiteral("selftest_runs/nvme-two-passed-tests.txt")));
}

const QString ATA_NEW_LINE =
    QStringLiteral("# 1  Short offline       Aborted by host               90%        81         -");
const QString NVME_NEW_LINE = QStringLiteral(
    " 0   Short             Completed without error               16690            -     -   -   -    -");

// The ATA log once a newer test is logged above the two: entries renumbered.
QString ata_log_with_new_entry()
{
    QString log = ata_log();
    log.replace(QStringLiteral("# 2  Short"), QStringLiteral("# 3  Short"));
    log.replace(QStringLiteral("# 1  Extended"), QStringLiteral("# 2  Extended"));
    log.replace(QStringLiteral("LBA_of_first_error\n"), QStringLiteral("LBA_of_first_error\n") + ATA_NEW_LINE + '\n');
    return log;
}

// The NVMe log while a test runs: only its status line changes.
QString nvme_log_running(int percent)
{
    return nvme_log().replace(
        QStringLiteral("Self-test status: No self-test in progress"),
        QStringLiteral("Self-test status: Short self-test in progress (%1% completed)").arg(percent));
}

QString nvme_log_with_new_entry()
{
    QString log = nvme_log();
    log.replace(QStringLiteral(" 1   Short"), QStringLiteral(" 2   Short"));
    log.replace(QStringLiteral(" 0   Extended"), QStringLiteral(" 1   Extended"));
    log.replace(QStringLiteral("SCT Code\n"), QStringLiteral("SCT Code\n") + NVME_NEW_LINE + '\n');
    return log;
}

QString block(const QString &msg, const QString &line, const QString &log)
{
    return HEAD + msg + '\n' + (line.isEmpty() ? QString() : line + '\n') + '\n' + log + '\n';
}

QString colour_of(const QString &tag)
{
    if (tag == QLatin1String("success"))
        return QStringLiteral("#156d22");
    if (tag == QLatin1String("fail"))
        return QStringLiteral("#a31212");
    if (tag == QLatin1String("caution"))
        return QStringLiteral("#8a6d00");
    return QStringLiteral("#2d4f8a");
}

// The text colour of the first character of piece in view.
QString colour_at(const QTextEdit *view, const QString &piece)
{
    const qsizetype at = view->toPlainText().indexOf(piece);
    if (at < 0)
        return {};
    QTextCursor cursor(view->document());
    cursor.setPosition(int(at) + 1);
    return cursor.charFormat().foreground().color().name();
}

// What the process writes on standard error while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        if (!file.open())
            throw std::runtime_error("cannot open a file for standard error");
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        ::dup2(file.handle(), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    QString text() const
    {
        std::fflush(stderr);
        QFile again(file.fileName());
        return again.open(QIODevice::ReadOnly) ? QString::fromUtf8(again.readAll()) : QString();
    }

private:
    QTemporaryFile file;
    int saved = -1;
};

// The rows of the scenario's volume list.
constexpr int ROW_B = 0;
constexpr int ROW_C = 1;
constexpr int ROW_NONE = 2;

// The window's options: every device exists, and self-tests take timing.
VelloraOptions scenario_options(const SelfTestTiming &timing)
{
    VelloraOptions options;
    options.device_exists = [](const QString &) { return true; };
    options.selftest_timing = timing;
    return options;
}

// The window over fake tools, with three volumes: /mnt/b on /dev/sdb, /mnt/c
// on /dev/sdc and a network share without a device. Self-tests poll every
// millisecond and wait up to a minute unless a test says otherwise.
struct Scenario {
    test::FakeTools tools;
    VelloraApp app;
    QListWidget *volumes_box;
    QTextEdit *output_box;
    QTextEdit *analysis_box;

    explicit Scenario(const SelfTestTiming &timing = {1ms, 60s, 60s})
        : app(scenario_options(timing))
        , volumes_box(test::widget<QListWidget>(app, QStringLiteral("volumes_box")))
        , output_box(test::widget<QTextEdit>(app, QStringLiteral("output_box")))
        , analysis_box(test::widget<QTextEdit>(app, QStringLiteral("analysis_box")))
    {
        tools.script(QStringLiteral("findmnt"), "for last; do :; done\n"
                                                "case \"$last\" in\n"
                                                "  /mnt/b) echo /dev/sdb ;;\n"
                                                "  /mnt/c) echo /dev/sdc ;;\n"
                                                "  *) echo server:/export ;;\n"
                                                "esac\n");
        test::fill_volumes(tools, app,
                           {{"/dev/sdb1", "/mnt/b", "1111-2222"},
                            {"/dev/sdc1", "/mnt/c", "3333-4444"},
                            {"server:/export", "/mnt/share", {}}});
    }

    // Selections here start no drive report: its smartctl calls would mix
    // with the scripted ones.
    void select(int row)
    {
        const QSignalBlocker quiet(volumes_box);
        volumes_box->setCurrentItem(volumes_box->item(row), QItemSelectionModel::ClearAndSelect);
    }

    // smartctl's answer to each call in turn; the last one stays.
    void smartctl_answers(const QStringList &answers)
    {
        for (int call = 1; call <= answers.size(); ++call)
            tools.answer(QStringLiteral("smartctl"), answers.at(call - 1).toUtf8(), {}, 0, call);
        tools.answer(QStringLiteral("smartctl"), answers.constLast().toUtf8());
    }

    int blocks() const { return int(analysis_box->toPlainText().count(HEAD)); }
};

} // namespace

class TestSelfTest : public QObject {
    Q_OBJECT

private slots:
    void runs_a_test_data();
    void runs_a_test();
    void blocks_follow_the_order_tests_finish();
    void finds_no_drive_data();
    void finds_no_drive();
    void log_view_replaces_the_output();
    void unstartable_sudo_leaves_the_window_usable();
};

void TestSelfTest::runs_a_test_data()
{
    QTest::addColumn<QString>("test_type");
    QTest::addColumn<int>("short_limit_ms");
    QTest::addColumn<int>("long_limit_ms");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("answers"); // smartctl: baseline log, start, polls..., the last repeats
    QTest::addColumn<QString>("start_shown");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("line"); // empty: none
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("smartctl_calls"); // -1: polled until the deadline

    const QString done = LOG_HEADING + PASSED_LINE + '\n';
    const QString running = LOG_HEADING + RUNNING_LINE + '\n';
    const int minute = 60000;

    QTest::newRow("accepted at the second poll")
        << "short" << minute << minute << "pw" << QStringList{NONE_LOGGED, STARTED, NONE_LOGGED, done}
        << STARTED << "success" << PASSED << PASSED_LINE << done << 4;
    QTest::newRow("unchanged log fetched once more after the deadline")
        << "short" << 150 << minute << "pw" << QStringList{NONE_LOGGED, STARTED, NONE_LOGGED}
        << STARTED << "info" << NO_NEW_RESULT << QString() << NONE_LOGGED << -1;
    QTest::newRow("routine in progress ends the polling")
        << "short" << minute << minute << "pw" << QStringList{NONE_LOGGED, STARTED, running}
        << STARTED << "info" << STILL_RUNNING << RUNNING_LINE << running << 3;
    // With no time for the short limit, a long test still polls...
    QTest::newRow("long test waits for the long limit")
        << "long" << 0 << minute << "pw" << QStringList{NONE_LOGGED, STARTED, NONE_LOGGED, done}
        << STARTED << "success" << PASSED << PASSED_LINE << done << 4;
    // ...while a short one only fetches once more.
    QTest::newRow("short test waits for the short limit")
        << "short" << 0 << minute << "pw" << QStringList{NONE_LOGGED, STARTED, NONE_LOGGED, done}
        << STARTED << "info" << NO_NEW_RESULT << QString() << NONE_LOGGED << 3;
    QTest::newRow("no password")
        << "short" << minute << minute << "" << QStringList{NONE_LOGGED} << NO_PASSWORD << "info" << UNPARSED
        << QString() << NO_PASSWORD << 0;
    QTest::newRow("sudo refuses the password")
        << "short" << minute << minute << "wrong" << QStringList{NONE_LOGGED} << REFUSED << "info" << UNPARSED
        << QString() << REFUSED << 0;
    // Most ATA drives log a test only once it has ended: the old entries
    // stand unchanged while it runs.
    QTest::newRow("ATA log with only older tests")
        << "short" << 150 << minute << "pw" << QStringList{ata_log(), STARTED, ata_log()} << STARTED << "info"
        << NO_NEW_RESULT << QString() << ata_log() << -1;
    QTest::newRow("ATA log gaining a new entry")
        << "short" << minute << minute << "pw"
        << QStringList{ata_log(), STARTED, ata_log(), ata_log_with_new_entry()} << STARTED << "caution"
        << ABORTED << ATA_NEW_LINE << ata_log_with_new_entry() << 4;
    QTest::newRow("NVMe log with a changing status above older tests")
        << "short" << 150 << minute << "pw"
        << QStringList{nvme_log(), STARTED, nvme_log_running(10), nvme_log_running(40)} << STARTED << "info"
        << NO_NEW_RESULT << QString() << nvme_log_running(40) << -1;
    QTest::newRow("NVMe log gaining a new entry")
        << "long" << minute << minute << "pw"
        << QStringList{nvme_log(), STARTED, nvme_log_running(10), nvme_log_with_new_entry()} << STARTED
        << "success" << PASSED << NVME_NEW_LINE << nvme_log_with_new_entry() << 4;
}

void TestSelfTest::runs_a_test()
{
    QFETCH(QString, test_type);
    QFETCH(int, short_limit_ms);
    QFETCH(int, long_limit_ms);
    QFETCH(QString, password);
    QFETCH(QStringList, answers);
    QFETCH(QString, start_shown);
    QFETCH(QString, tag);
    QFETCH(QString, msg);
    QFETCH(QString, line);
    QFETCH(QString, log);
    QFETCH(int, smartctl_calls);

    Scenario s({1ms, std::chrono::milliseconds(short_limit_ms), std::chrono::milliseconds(long_limit_ms)});
    s.tools.accept_password(QStringLiteral("pw"));
    set_sudo_password(password);
    s.smartctl_answers(answers);
    s.analysis_box->setPlainText(QStringLiteral("earlier results"));
    s.select(ROW_B);

    test::MessageBoxCatcher dialog;
    s.app.start_smart_test(test_type);
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);

    QCOMPARE(dialog.seen, 0);
    // The runner hands back trimmed answers.
    QCOMPARE(s.analysis_box->toPlainText(),
             QStringLiteral("earlier results") + block(msg, line, log.trimmed()));
    QCOMPARE(colour_at(s.analysis_box, msg), colour_of(tag));
    if (!line.isEmpty())
        QVERIFY(colour_at(s.analysis_box, line) != colour_of(tag));
    QCOMPARE(s.output_box->toPlainText(), QStringLiteral("Running ") + test_type
                                                  + QStringLiteral(" SMART self-test on /dev/sdb...\n")
                                                  + start_shown.trimmed() + '\n');

    const int calls = s.tools.call_count(QStringLiteral("smartctl"));
    if (smartctl_calls < 0)
        QVERIFY2(calls >= 4, "baseline, start, at least one poll and the fetch after the deadline");
    else
        QCOMPARE(calls, smartctl_calls);
    const QStringList fetch{QStringLiteral("-l"), QStringLiteral("selftest"), QStringLiteral("/dev/sdb")};
    for (int call = 1; call <= calls; ++call) {
        const QStringList start{QStringLiteral("-t"), test_type, QStringLiteral("/dev/sdb")};
        QCOMPARE(s.tools.args(QStringLiteral("smartctl"), call), call == 2 ? start : fetch);
    }
    if (password.isEmpty())
        QCOMPARE(s.tools.call_count(QStringLiteral("sudo")), 0);
}

void TestSelfTest::blocks_follow_the_order_tests_finish()
{
    Scenario s;
    set_sudo_password(QStringLiteral("pw"));
    // Each drive logs its test once the test releases it, which it does only
    // after both tests have started (and so have their baselines).
    s.tools.script(QStringLiteral("smartctl"),
                   "for dev; do :; done\n"
                   "name=${dev#/dev/}\n"
                   "case \"$1\" in\n"
                   "  -t) echo yes > \"$FAKE_DIR/started-$name\"; echo \"Testing has begun on $dev.\" ;;\n"
                   "  *) if [ -f \"$FAKE_DIR/release-$name\" ]; then\n"
                   "       echo \"# 1  Short offline  Completed without error  00%  1234  $name\"\n"
                   "     else\n"
                   "       echo 'No self-tests have been logged.'\n"
                   "     fi ;;\n"
                   "esac\n");
    s.select(ROW_B);
    s.app.start_smart_test(QStringLiteral("short"));
    // A new selection drops a lookup still running: the first test starts first.
    QTRY_COMPARE_WITH_TIMEOUT(s.output_box->toPlainText(),
                              QStringLiteral("Running short SMART self-test on /dev/sdb...\n"), 60000);
    s.select(ROW_C);
    s.app.start_smart_test(QStringLiteral("long"));
    QTRY_COMPARE_WITH_TIMEOUT(s.output_box->toPlainText(),
                              QStringLiteral("Running long SMART self-test on /dev/sdc...\n"), 60000);

    QTRY_VERIFY_WITH_TIMEOUT(!s.tools.read_file(QStringLiteral("started-sdb")).isEmpty()
                                 && !s.tools.read_file(QStringLiteral("started-sdc")).isEmpty(),
                             60000);
    s.tools.write_file(QStringLiteral("release-sdc"), {});
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);
    s.tools.write_file(QStringLiteral("release-sdb"), {});
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 2, 60000);

    const QString sdc = QStringLiteral("# 1  Short offline  Completed without error  00%  1234  sdc");
    const QString sdb = QStringLiteral("# 1  Short offline  Completed without error  00%  1234  sdb");
    QCOMPARE(s.analysis_box->toPlainText(), block(PASSED, sdc, sdc) + block(PASSED, sdb, sdb));
}

void TestSelfTest::finds_no_drive_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selected"); // -1: nothing selected
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const int warning = QMessageBox::Warning;
    const int critical = QMessageBox::Critical;
    for (const QString &action : {QStringLiteral("short"), QStringLiteral("long"), QStringLiteral("view")}) {
        QTest::addRow("%s, nothing selected", qPrintable(action))
            << action << -1 << warning << "No Drive Selected" << "Please select a mounted drive first.";
        QTest::addRow("%s, no device", qPrintable(action))
            << action << ROW_NONE << critical << "Error" << "Could not determine base device for selected mount.";
    }
}

void TestSelfTest::finds_no_drive()
{
    QFETCH(QString, action);
    QFETCH(int, selected);

    Scenario s;
    set_sudo_password(QStringLiteral("pw"));
    if (selected >= 0)
        s.select(selected);
    s.output_box->setPlainText(QStringLiteral("earlier output"));

    test::MessageBoxCatcher dialog;
    if (action == QLatin1String("view"))
        s.app.view_selftest_log();
    else
        s.app.start_smart_test(action);

    QTRY_COMPARE_WITH_TIMEOUT(dialog.seen, 1, 60000);
    QTEST(int(dialog.icon), "icon");
    QTEST(dialog.title, "title");
    QTEST(dialog.text, "text");
    // Nothing started: the output view is cleared only once a drive is found.
    QCOMPARE(s.output_box->toPlainText(), QStringLiteral("earlier output"));
    QCOMPARE(s.tools.call_count(QStringLiteral("sudo")), 0);
    QCOMPARE(s.tools.call_count(QStringLiteral("findmnt")), selected < 0 ? 0 : 1);
}

void TestSelfTest::log_view_replaces_the_output()
{
    Scenario s;
    set_sudo_password(QStringLiteral("pw"));
    s.smartctl_answers({ata_log()});
    s.select(ROW_C);
    s.output_box->setPlainText(QStringLiteral("earlier output"));
    s.analysis_box->setPlainText(QStringLiteral("earlier results"));

    test::MessageBoxCatcher dialog;
    s.app.view_selftest_log();

    QTRY_COMPARE_WITH_TIMEOUT(s.output_box->toPlainText(), ata_log().trimmed() + '\n', 60000);
    QCOMPARE(dialog.seen, 0);
    QCOMPARE(s.analysis_box->toPlainText(), QStringLiteral("earlier results"));
    QCOMPARE(s.tools.call_count(QStringLiteral("smartctl")), 1);
    QCOMPARE(s.tools.args(QStringLiteral("smartctl"), 1),
             (QStringList{QStringLiteral("-l"), QStringLiteral("selftest"), QStringLiteral("/dev/sdc")}));
}

void TestSelfTest::unstartable_sudo_leaves_the_window_usable()
{
    Scenario s;
    set_sudo_password(QStringLiteral("pw"));
    s.select(ROW_B);
    const QString running = QStringLiteral("Running short SMART self-test on /dev/sdb...\n");
    {
        const StderrCapture stderr_text;
        const test::UnstartableSudo no_sudo;
        s.app.start_smart_test(QStringLiteral("short"));
        QTRY_VERIFY_WITH_TIMEOUT(stderr_text.text().contains(QLatin1String("self-test: ")), 60000);
        s.app.view_selftest_log();
        QTRY_VERIFY_WITH_TIMEOUT(stderr_text.text().contains(QLatin1String("view_selftest_log: ")), 60000);
        QCOMPARE(s.output_box->toPlainText(), running);
        QCOMPARE(s.analysis_box->toPlainText(), QString());
    }
    // With sudo back the same window runs a test to its end.
    s.smartctl_answers({NONE_LOGGED, STARTED, LOG_HEADING + PASSED_LINE});
    s.app.start_smart_test(QStringLiteral("short"));
    QTRY_COMPARE_WITH_TIMEOUT(s.blocks(), 1, 60000);
    QCOMPARE(s.analysis_box->toPlainText(), block(PASSED, PASSED_LINE, (LOG_HEADING + PASSED_LINE).trimmed()));
}

} // namespace vellora

QTEST_MAIN(vellora::TestSelfTest)
#include "tst_selftest.moc"
