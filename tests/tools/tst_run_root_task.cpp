#include "tools/command_runner.h"
#include "tools/password_store.h"

#include "process_checks.h"
#include "support/fake_tools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using vellora::CommandError;
using vellora::run_root_task;
using vellora::run_root_task_result;
using vellora::set_sudo_password;
using vellora::test::count_running;
using vellora::test::EnvOverride;
using vellora::test::FakeTools;
using vellora::test::process_gone;

namespace {

// The command as a caller gives it, without sudo: the runner puts sudo and -S in front, as
// password_goes_to_stdin_only() checks.
const QStringList SMARTCTL_REPORT = {QStringLiteral("smartctl"), QStringLiteral("-i"), QStringLiteral("-A"),
                                     QStringLiteral("-H"), QStringLiteral("/dev/sda")};

// Behaves like sudo where it matters here: runs the command as its own child
// and passes SIGTERM on to it.
const QByteArray RELAYING_SUDO = R"(#!/bin/sh
[ "$1" = "-S" ] || exit 2
shift
read -r password
trap 'kill -TERM $child; wait $child; exit 143' TERM
echo $$ > "$FAKE_DIR/sudo.pid"
"$@" < /dev/null &
child=$!
echo $child > "$FAKE_DIR/child.pid"
wait $child
)";

// sudo -S pared down to what a time-out needs: it takes the password line and
// becomes the command, so it starts fast even on a busy machine.
const QByteArray BARE_SUDO = R"(#!/bin/sh
[ "$1" = "-S" ] || exit 2
shift
read -r password
exec "$@"
)";

// Puts a sudo script of the test's own first on PATH for one scope.
class OwnSudo {
public:
    // The file is closed when the constructor ends, which must come before the runner starts the
    // script, because Linux refuses to execute a file still open for writing. A failure ends the
    // whole run through qFatal: going on would let the test pick up another sudo further along
    // PATH.
    explicit OwnSudo(const QByteArray &body)
    {
        QFile sudo(bin.filePath(QStringLiteral("sudo")));
        if (!sudo.open(QIODevice::WriteOnly) || sudo.write(body) != body.size()
            || !sudo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qFatal("cannot write %s", qPrintable(sudo.fileName()));
        // The former PATH stays behind the new folder, so sleep and the other commands of the
        // tests are still found.
        path.emplace("PATH", bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    }

private:
    // Declared before path and therefore destroyed after it: the folder outlives the override that
    // points to it.
    QTemporaryDir bin;
    std::optional<EnvOverride> path;
};

} // namespace

class TestRunRootTask : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, so a password set by one test does not reach the
    // next.
    void init() { set_sudo_password(QStringLiteral("hunter2")); }
    void cleanupTestCase() { set_sudo_password(QString()); }

    void no_password_starts_nothing_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("never set") << QString();
        QTest::newRow("cleared") << QStringLiteral("");
    }

    void no_password_starts_nothing()
    {
        QFETCH(QString, password);
        FakeTools fake;
        // Replaces the password init() has just set; without this line the runner would have one
        // to use.
        set_sudo_password(password);
        const auto result = run_root_task_result(SMARTCTL_REPORT);
        QCOMPARE(result.text, QStringLiteral("\u26A0 No sudo password set."));
        // Pins the sign by its UTF-16 number, independent of how the compiler encoded the literal
        // above.
        QCOMPARE(result.text.at(0).unicode(), char16_t(0x26A0));
        QVERIFY(!result.succeeded);
        QCOMPARE(fake.call_order(), QStringList());
    }

    // The rows fix how the text is built: stdout, then stderr, with blanks at both ends removed.
    // If nothing remains, exit 0 gives "(no output)" and a failure gives its code. Only exit 0
    // counts as success, but output of a failed command still takes the place of the code message.
    void results_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("succeeded");

        QTest::newRow("exit 0, nothing") << QByteArray("exit 0\n") << QStringLiteral("(no output)") << true;
        QTest::newRow("exit 0, only blanks")
            << QByteArray("printf ' \\n\\t\\n'\nprintf '\\n' >&2\n") << QStringLiteral("(no output)") << true;
        QTest::newRow("exit 0, report") << QByteArray("printf '\\nSMART overall-health: PASSED\\n\\n'\n")
                                        << QStringLiteral("SMART overall-health: PASSED") << true;
        QTest::newRow("exit 1, nothing") << QByteArray("exit 1\n") << QStringLiteral("Root task failed with code 1")
                                         << false;
        QTest::newRow("exit 1, error on stderr")
            << QByteArray("echo 'smartctl: /dev/sdz: No such device' >&2\nexit 1\n")
            << QStringLiteral("smartctl: /dev/sdz: No such device") << false;
        QTest::newRow("exit 4, report kept") << QByteArray("echo 'SMART overall-health: FAILED!'\nexit 4\n")
                                             << QStringLiteral("SMART overall-health: FAILED!") << false;
        // No separator is put between the streams: "out" without a newline and "err" become
        // "outerr".
        QTest::newRow("stdout directly followed by stderr")
            << QByteArray("printf 'out'\nprintf 'err\\n' >&2\n") << QStringLiteral("outerr") << true;
        // The script writes to stderr first, yet "err" comes last, so the order follows the stream
        // and not the time of writing.
        QTest::newRow("stdout lines, then stderr lines")
            << QByteArray("printf 'err\\n' >&2\nprintf 'a\\nb\\n'\n") << QStringLiteral("a\nb\nerr") << true;
        QTest::newRow("CRLF normalised") << QByteArray("printf 'a\\r\\nb\\r'\n") << QStringLiteral("a\nb") << true;
        // Death by a signal is reported as the negative signal number: SIGTERM is 15, hence -15,
        // which no exit code can be mistaken for.
        QTest::newRow("killed by SIGTERM")
            << QByteArray("kill -TERM $$\n") << QStringLiteral("Root task failed with code -15") << false;
        QTest::newRow("killed by SIGKILL after output")
            << QByteArray("echo partial\nkill -KILL $$\n") << QStringLiteral("partial") << false;
        // The highest exit code a process can have stays 255 and does not turn into -1, which
        // would read as a signal.
        QTest::newRow("exit 255") << QByteArray("exit 255\n") << QStringLiteral("Root task failed with code 255")
                                  << false;
    }

    void results()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, text);
        QFETCH(bool, succeeded);
        FakeTools fake;
        fake.script(QStringLiteral("smartctl"), script);
        const auto result = run_root_task_result(SMARTCTL_REPORT);
        QCOMPARE(result.text, text);
        QCOMPARE(result.succeeded, succeeded);
        // Runs the command a second time through the text-only function, which must give the same
        // text for failures too and not throw.
        QCOMPARE(run_root_task(SMARTCTL_REPORT), text);
    }

    void refusal_of_sudo_is_shown()
    {
        FakeTools fake;
        fake.accept_password(QStringLiteral("right"));
        set_sudo_password(QStringLiteral("wrong"));
        const auto result = run_root_task_result(SMARTCTL_REPORT);
        QCOMPARE(result.text, QStringLiteral("Sorry, try again.\nsudo: 1 incorrect password attempt"));
        QVERIFY(!result.succeeded);
        // The text alone would not show whether the command ran after the refusal; the count does.
        QCOMPARE(fake.call_count(QStringLiteral("smartctl")), 0);
    }

    void password_goes_to_stdin_only()
    {
        FakeTools fake;
        fake.answer(QStringLiteral("smartctl"), "ok\n");
        const QString password = QStringLiteral("pa ss'\"$(touch x);\\ w\u00F6rd");
        fake.accept_password(password);
        set_sudo_password(password);
        // The blank in the last argument shows whether it arrives as one argument or is split into
        // two.
        const QStringList args = {QStringLiteral("smartctl"), QStringLiteral("-l"), QStringLiteral("selftest"),
                                  QStringLiteral("/dev/disk/by-label/My Disk")};

        QCOMPARE(run_root_task(args), QStringLiteral("ok"));
        // Exactly one line, then end of file: the fake reads to the end.
        QCOMPARE(fake.stdin_of_sudo(1), password.toUtf8() + '\n');
        QCOMPARE(fake.args(QStringLiteral("sudo"), 1), QStringList{QStringLiteral("-S")} + args);
        QCOMPARE(fake.args(QStringLiteral("smartctl"), 1), args.mid(1));
        // Each entry is a tool name and its call number, such as "sudo 1", which is enough to look
        // up the arguments and environment of every recorded call.
        for (const QString &call : fake.call_order()) {
            const QString tool = call.section(QLatin1Char(' '), 0, 0);
            const int n = call.section(QLatin1Char(' '), 1).toInt();
            // Joined with NUL because no argument can contain it; a blank could make two harmless
            // arguments look like the password, which has one itself.
            QVERIFY2(!fake.args(tool, n).join(QChar(u'\0')).contains(password), qPrintable(call));
            QVERIFY2(!fake.env_of(tool, n).contains(password.toUtf8()), qPrintable(call));
        }
    }

    void password_read_whole_under_concurrent_changes()
    {
        FakeTools fake;
        fake.answer(QStringLiteral("smartctl"), "ok\n");
        // The two passwords differ in length and letters, so a mixture of both or a cut-off one is
        // not in the set.
        const QSet<QByteArray> whole = {"alpha\n", "a much longer second password\n"};
        // Must come before the threads start: the password from init() is not in the set and would
        // fail the check.
        set_sudo_password(QStringLiteral("alpha"));
        constexpr int CALLS = 8;
        // Sized in advance, so each thread writes to an element of its own without a lock and
        // nothing is reallocated meanwhile.
        std::vector<QString> answers(CALLS);
        std::vector<std::thread> threads;
        for (int i = 0; i < CALLS; ++i)
            threads.emplace_back([i, &answers] { answers[i] = run_root_task(SMARTCTL_REPORT); });
        for (int i = 0; i < 2000; ++i)
            set_sudo_password(i % 2 ? QStringLiteral("alpha") : QStringLiteral("a much longer second password"));
        // Joined before the first check, since a failing QCOMPARE returns at once and destroying a
        // thread that is still joinable ends the program.
        for (std::thread &t : threads)
            t.join();
        // Which thread made which call is open, so each recorded line is only tested for being one
        // of the two passwords.
        for (int i = 0; i < CALLS; ++i) {
            QCOMPARE(answers[i], QStringLiteral("ok"));
            QVERIFY2(whole.contains(fake.stdin_of_sudo(i + 1)), fake.stdin_of_sudo(i + 1).constData());
        }
    }

    void missing_sudo_throws_data()
    {
        QTest::addColumn<bool>("plain_file_named_sudo");
        QTest::newRow("not on PATH") << false;
        QTest::newRow("not executable") << true;
    }

    void missing_sudo_throws()
    {
        QFETCH(bool, plain_file_named_sudo);
        for (const char *folder : {"/usr/local/sbin", "/usr/sbin", "/sbin"}) {
            if (QFile::exists(QStringLiteral("%1/sudo").arg(QLatin1String(folder))))
                QSKIP("sudo lives in an sbin folder here, where the runner looks after PATH");
        }
        QTemporaryDir empty_bin;
        // A newly created file has no execute permission, so it cannot be started; the same "No
        // such file or directory" is expected as when there is no file.
        if (plain_file_named_sudo) {
            QFile plain(empty_bin.filePath(QStringLiteral("sudo")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        // Here PATH is replaced and not extended, or the machine's own sudo would be found.
        const EnvOverride path("PATH", empty_bin.path().toLocal8Bit());
        // The first round covers the text-only function, the second the one with the success flag:
        // both must throw, not return the error as text.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (attempt == 0)
                    run_root_task(SMARTCTL_REPORT);
                else
                    run_root_task_result(SMARTCTL_REPORT);
                QFAIL("a missing sudo was not reported");
            } catch (const CommandError &e) {
                const QString what = QString::fromUtf8(e.what());
                QVERIFY2(what.contains(QLatin1String("sudo"))
                             && what.contains(QLatin1String("No such file or directory")),
                         qPrintable(what));
            }
        }
    }

    void invalid_utf8_throws()
    {
        FakeTools fake;
        // The byte c3 opens a two-byte UTF-8 character, but 28 is a plain "(" and cannot continue
        // it, so the output is invalid.
        fake.answer(QStringLiteral("smartctl"), "Device Model: \xc3\x28\n");
        try {
            run_root_task(SMARTCTL_REPORT);
            QFAIL("output that is not UTF-8 was accepted");
        } catch (const CommandError &e) {
            const QString what = QString::fromUtf8(e.what());
            QVERIFY2(what.contains(QLatin1String("smartctl")) && what.contains(QLatin1String("UTF-8")),
                     qPrintable(what));
        }
    }

    // Each script writes its pid before exec, which keeps the pid, so the file names the later
    // sleep.
    void time_out_leaves_no_process_data()
    {
        QTest::addColumn<QString>("script");

        // $1 is the pid file.
        QTest::newRow("sleeps") << QStringLiteral("echo $$ > \"$1\"\nexec sleep 60\n");
        // The expected text is the same in all rows, so output printed before the time-out is
        // dropped.
        QTest::newRow("prints, then sleeps")
            << QStringLiteral("echo $$ > \"$1\"\necho 'Device Model: X'\nexec sleep 60\n");
        // End of file on both pipes is not the end of the process: the runner must keep counting
        // time until it exits.
        QTest::newRow("closes its output early and keeps running")
            << QStringLiteral("echo $$ > \"$1\"\nexec >&- 2>&-\nexec sleep 60\n");
        // An ignored signal stays ignored across exec, so sleep ignores SIGTERM too and something
        // stronger has to end it.
        QTest::newRow("ignores SIGTERM") << QStringLiteral("trap '' TERM\necho $$ > \"$1\"\nexec sleep 60\n");
    }

    void time_out_leaves_no_process()
    {
        QFETCH(QString, script);
        const OwnSudo sudo(BARE_SUDO);
        QTemporaryDir dir;
        const QString pid_file = dir.filePath(QStringLiteral("pid"));
        // After -c and the script, sh takes the next argument as $0 and the one after it as $1,
        // hence the second "sh" before the pid file.
        const auto result = run_root_task_result(
            {QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), pid_file}, 2s);
        QCOMPARE(result.text, QStringLiteral("Root task timed out."));
        QVERIFY(!result.succeeded);
        // The bare sudo became the command, so this is the child the runner started.
        QFile pid_text(pid_file);
        QVERIFY2(pid_text.open(QIODevice::ReadOnly), "the command did not start in time");
        const pid_t pid = pid_text.readAll().trimmed().toInt();
        // toInt() gives 0 for text that is not a number, and 0 names no single process to look
        // for.
        QVERIFY(pid > 0);
        QVERIFY2(process_gone(pid), "the child is still running or was not reaped");
    }

    void time_out_ends_sudo_and_its_command()
    {
        FakeTools fake;
        // Created after fake, so its folder goes in front of whatever PATH holds by then, and
        // removed before it.
        const OwnSudo sudo(RELAYING_SUDO);
        // The relaying script can end sleep only from its SIGTERM trap. Killed outright with
        // SIGKILL, it would leave sleep running, so this fails if the runner does not ask politely
        // first.
        const auto result = run_root_task_result({QStringLiteral("sleep"), QStringLiteral("60")}, 2s);
        QCOMPARE(result.text, QStringLiteral("Root task timed out."));
        QVERIFY(!result.succeeded);
        const pid_t sudo_pid = fake.read_file(QStringLiteral("sudo.pid")).trimmed().toInt();
        const pid_t child_pid = fake.read_file(QStringLiteral("child.pid")).trimmed().toInt();
        QVERIFY2(sudo_pid > 0 && child_pid > 0, "the relaying sudo did not start its command in time");
        QVERIFY2(process_gone(sudo_pid), "sudo is still running or was not reaped");
        QVERIFY2(process_gone(child_pid), "the command sudo started is still running");
    }

    void time_out_with_the_real_sudo()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, for whom sudo asks no password");
        if (!QFile::exists(QStringLiteral("/usr/bin/sudo")))
            QSKIP("needs /usr/bin/sudo");
        // An argument no other process has, to find this sleep among all others.
        const QString duration = QStringLiteral("59.%1").arg(::getpid());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run_root_task({QStringLiteral("sleep"), duration}, 1s), QStringLiteral("Root task timed out."));
        // Well below the 59 seconds of the sleep, so waiting for the command to finish would fail,
        // while a slow machine still has nine seconds to spare.
        QVERIFY(clock.elapsed() < 10000);
        // Looks for both processes, since ending sudo does not by itself end the command below it.
        QCOMPARE(count_running({QStringLiteral("sleep"), duration}), 0);
        QCOMPARE(count_running({QStringLiteral("sudo"), QStringLiteral("-S"), QStringLiteral("sleep"), duration}), 0);
    }
};

QTEST_GUILESS_MAIN(TestRunRootTask)
#include "tst_run_root_task.moc"
