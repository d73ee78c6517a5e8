/*
 * Runs run_cmd on real child processes, some of them small scripts that FakeTools puts in a tool's
 * place, and checks what comes back: trimmed stdout, or stderr when stdout is blank, a one-line
 * message when the program cannot start, an empty string on time-out, and a CommandError for bytes
 * that are not UTF-8. Other tests check that arguments reach the program without a shell, that a
 * child stopped at the time limit is gone, and that calls from several threads stay apart.
 * initTestCase first shortens the grace times these calls share.
 */
#include "tools/command_runner.h"
#include "tools/run_limits.h"

#include "process_checks.h"
#include "support/fake_tools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

using namespace std::chrono_literals;
using vellora::CommandError;
using vellora::run_cmd;
using vellora::test::EnvOverride;
using vellora::test::FakeTools;
using vellora::test::process_gone;

class TestRunCmd : public QObject {
    Q_OBJECT

private slots:
    // A short grace: these children either go at SIGTERM or never do.
    void initTestCase()
    {
        // Starts from the defaults and changes just the two waits, so the other limits stay as
        // they are for the tests that follow.
        vellora::RunLimits limits;
        limits.term_grace = std::chrono::milliseconds(500);
        limits.kill_wait = std::chrono::milliseconds(500);
        vellora::set_run_limits(limits);
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<int>("rc");
        QTest::addColumn<QString>("expected");

        QTest::newRow("stdout wins over stderr")
            << QByteArray("  /dev/sda1 \n") << QByteArray("lsblk: warning\n") << 0 << QStringLiteral("/dev/sda1");
        QTest::newRow("stderr only") << QByteArray() << QByteArray("findmnt: can't read /proc/mounts\n") << 1
                                     << QStringLiteral("findmnt: can't read /proc/mounts");
        // Stdout holds four characters, but nothing is left of them after trimming, so stderr is
        // used.
        QTest::newRow("blank stdout falls back to stderr")
            << QByteArray(" \n\t\n") << QByteArray("error\n") << 0 << QStringLiteral("error");
        QTest::newRow("nothing at all") << QByteArray() << QByteArray() << 0 << QString();
        QTest::newRow("only blanks everywhere") << QByteArray("\n \n") << QByteArray("\t\n") << 2 << QString();
        // Exit status 32 does not turn the answer into an error, and the returned string carries
        // no trace of it.
        QTest::newRow("exit status ignored") << QByteArray("sda\n") << QByteArray() << 32 << QStringLiteral("sda");
        // Trimming works on the text as a whole: the blank before NAME goes, the one before sda
        // stays.
        QTest::newRow("inner white space kept") << QByteArray("\n NAME  MODEL\n\n sda   Disk \n\n") << QByteArray() << 0
                                                << QStringLiteral("NAME  MODEL\n\n sda   Disk");
        QTest::newRow("CRLF and CR normalised")
            << QByteArray("a\r\nb\rc\r\n") << QByteArray() << 0 << QStringLiteral("a\nb\nc");
        QTest::newRow("UTF-8 text") << QByteArray("Gr\xc3\xb6\xc3\x9f"
                                                  "e 41\xc2\xb0"
                                                  "C\n")
                                    << QByteArray() << 0 << QStringLiteral("Gr\u00F6\u00DFe 41\u00B0C");
    }

    void answers()
    {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(int, rc);
        QFETCH(QString, expected);
        FakeTools fake;
        fake.answer(QStringLiteral("lsblk"), out, err, rc);
        QCOMPARE(run_cmd({QStringLiteral("lsblk"), QStringLiteral("-no"), QStringLiteral("pkname")}), expected);
        QCOMPARE(fake.call_count(QStringLiteral("lsblk")), 1);
    }

    void arguments_arrive_unchanged_data()
    {
        QTest::addColumn<QStringList>("args");

        // @MARK@ stands for a file that exists only if a shell ran part of an argument.
        QTest::newRow("blank") << QStringList{QStringLiteral("/media/user/My Passport")};
        QTest::newRow("trailing blank") << QStringList{QStringLiteral("/srv/backup ")};
        QTest::newRow("quotes") << QStringList{QStringLiteral("/mnt/it's \"here\"")};
        QTest::newRow("command substitution") << QStringList{QStringLiteral("/mnt/$(touch @MARK@)")};
        QTest::newRow("backquotes") << QStringList{QStringLiteral("/mnt/`touch @MARK@`")};
        QTest::newRow("semicolon") << QStringList{QStringLiteral("/mnt/x; touch @MARK@")};
        QTest::newRow("pipe and ampersand") << QStringList{QStringLiteral("/mnt/a | touch @MARK@ &")};
        QTest::newRow("newline") << QStringList{QStringLiteral("/mnt/one\ntouch @MARK@")};
        QTest::newRow("leading dash") << QStringList{QStringLiteral("-o"), QStringLiteral("--help")};
        QTest::newRow("glob and variable") << QStringList{QStringLiteral("/mnt/*"), QStringLiteral("$HOME")};
        QTest::newRow("backslash and tab") << QStringList{QStringLiteral("a\\b\tc")};
        // An empty argument must keep its place; dropping it would move x to the first position.
        QTest::newRow("empty argument") << QStringList{QString(), QStringLiteral("x")};
        QTest::newRow("non-ASCII") << QStringList{QStringLiteral("/media/J\u00FCrgen/\u30C7\u30A3\u30B9\u30AF")};
    }

    void arguments_arrive_unchanged()
    {
        QFETCH(QStringList, args);
        FakeTools fake;
        const QString mark = fake.dir() + QStringLiteral("/shell-ran");
        args.replaceInStrings(QStringLiteral("@MARK@"), mark);
        run_cmd(QStringList{QStringLiteral("findmnt")} + args);
        // The recorded arguments must match one for one, and the file must be absent, since a
        // touch run by a shell would have created it.
        QCOMPARE(fake.args(QStringLiteral("findmnt"), 1), args);
        QVERIFY2(!QFile::exists(mark), "part of an argument was run by a shell");
    }

    void program_that_cannot_start_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("reason");

        QTest::newRow("not on PATH") << QStringLiteral("vellora-no-such-tool")
                                     << QStringLiteral("No such file or directory");
        QTest::newRow("missing path") << QStringLiteral("/nonexistent/blkid")
                                      << QStringLiteral("No such file or directory");
        QTest::newRow("not executable") << QStringLiteral("@DIR@/plain") << QStringLiteral("Permission denied");
        // Executing a folder fails with EACCES, the same reason as for a file without execute
        // permission.
        QTest::newRow("a folder") << QStringLiteral("@DIR@") << QStringLiteral("Permission denied");
        QTest::newRow("newline in the name")
            << QStringLiteral("vellora-no\nsuch-tool") << QStringLiteral("No such file or directory");
    }

    void program_that_cannot_start()
    {
        QFETCH(QString, program);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        // QFile creates the file without execute permission, which the "not executable" row relies
        // on.
        plain.close();
        program.replace(QStringLiteral("@DIR@"), dir.path());

        const QString text = run_cmd({program, QStringLiteral("--version")});
        QVERIFY2(!text.contains(QLatin1Char('\n')), qPrintable(text));
        // Takes the part after the last newline: such-tool for the name with a newline, the whole
        // name for the others. The whole first name could not match, as the message must be a
        // single line.
        QVERIFY2(text.contains(program.section(QLatin1Char('\n'), -1)), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
    }

    void sbin_tool_found_without_sbin_on_path()
    {
        if (!QFile::exists(QStringLiteral("/usr/sbin/blkid")))
            QSKIP("needs /usr/sbin/blkid (util-linux)");
        // The real blkid must be found in /usr/sbin although this PATH lacks that folder.
        const EnvOverride path("PATH", "/usr/bin:/bin");
        const QString text = run_cmd({QStringLiteral("blkid"), QStringLiteral("--version")});
        QVERIFY2(text.startsWith(QLatin1String("blkid from util-linux")), qPrintable(text));
    }

    void big_outputs_arrive_whole_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<char>("fill");
        QTest::addColumn<int>("size");

        // Pipes hold 64 KiB: a runner that reads one stream at a time stalls
        // against a child that fills the other first.
        QTest::newRow("1 MiB on stderr before stdout")
            << QByteArray("head -c 1048576 /dev/zero | tr '\\0' e >&2\nhead -c 100 /dev/zero | tr '\\0' o\n") << 'o'
            << 100;
        QTest::newRow("1 MiB on stderr only")
            << QByteArray("head -c 1048576 /dev/zero | tr '\\0' e >&2\n") << 'e' << 1048576;
        // The stderr writer runs in the background so that both pipes fill at once, and wait keeps
        // the shell alive until it is done. 20 × 1048576 gives the 20971520 characters expected.
        QTest::newRow("20 MiB on stdout, stderr busy too")
            << QByteArray("head -c 1048576 /dev/zero | tr '\\0' e >&2 &\n"
                          "head -c 20971520 /dev/zero | tr '\\0' o\nwait\n")
            << 'o' << 20971520;
    }

    void big_outputs_arrive_whole()
    {
        QFETCH(QByteArray, script);
        QFETCH(char, fill);
        QFETCH(int, size);
        FakeTools fake;
        fake.script(QStringLiteral("lsblk"), script);
        const QString text = run_cmd({QStringLiteral("lsblk")});
        // Equal size and equal count of the fill letter together mean that nothing is missing and
        // nothing from the other stream got in.
        QCOMPARE(text.size(), size);
        QCOMPARE(text.count(QLatin1Char(fill)), size);
    }

    void invalid_utf8_throws_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");

        QTest::newRow("on stdout") << QByteArray("Model: \xff\xfe\n") << QByteArray();
        QTest::newRow("on stderr") << QByteArray() << QByteArray("blkid: \xc3\n");
        // Stdout would win here, yet the bad byte on stderr must still throw, so both streams have
        // to be decoded even when one is not used.
        QTest::newRow("on stderr beside a good answer") << QByteArray("ok\n") << QByteArray("\x80\n");
    }

    void invalid_utf8_throws()
    {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        FakeTools fake;
        fake.answer(QStringLiteral("blkid"), out, err);
        try {
            run_cmd({QStringLiteral("blkid")});
            QFAIL("output that is not UTF-8 was accepted");
        } catch (const CommandError &e) {
            const QString what = QString::fromUtf8(e.what());
            QVERIFY2(what.contains(QLatin1String("blkid")) && what.contains(QLatin1String("UTF-8")), qPrintable(what));
        }
    }

    void time_out_leaves_no_process_data()
    {
        QTest::addColumn<QString>("script");

        // $1 is the pid file. Plain sh, so the child is quick to start even on a busy machine.
        QTest::newRow("sleeps") << QStringLiteral("echo $$ > \"$1\"\nexec sleep 60\n");
        // What was printed before the limit is dropped: the answer expected is empty here too.
        QTest::newRow("prints, then sleeps")
            << QStringLiteral("echo $$ > \"$1\"\necho partial\necho half >&2\nexec sleep 60\n");
        // Both pipes reach their end while the child lives on, so the end of output must not be
        // taken for the end of the process.
        QTest::newRow("closes its output early and keeps running")
            << QStringLiteral("echo $$ > \"$1\"\nexec >&- 2>&-\nexec sleep 60\n");
        // An ignored signal stays ignored across exec, so sleep does not end at SIGTERM and has to
        // be killed after the grace time.
        QTest::newRow("ignores SIGTERM") << QStringLiteral("trap '' TERM\necho $$ > \"$1\"\nexec sleep 60\n");
    }

    void time_out_leaves_no_process()
    {
        QFETCH(QString, script);
        QTemporaryDir dir;
        const QString pid_file = dir.filePath(QStringLiteral("pid"));
        QElapsedTimer clock;
        clock.start();
        // After -c and the script, the next word becomes $0 and the one after it $1. exec keeps
        // the process number, so the number written by echo $$ is also that of the sleep.
        QCOMPARE(run_cmd({QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), pid_file}, 2s),
                 QString());
        // Far below the child's 60 s: the runner did not wait for it to end.
        QVERIFY(clock.elapsed() < 30000);
        QFile pid_text(pid_file);
        QVERIFY2(pid_text.open(QIODevice::ReadOnly), "the child did not start in time");
        // toInt gives 0 for an empty or unreadable text, which the next check turns into a
        // failure.
        const pid_t pid = pid_text.readAll().trimmed().toInt();
        QVERIFY(pid > 0);
        QVERIFY2(process_gone(pid), "the child is still running or was not reaped");
    }

    void concurrent_calls_keep_their_own_answers()
    {
        constexpr int CALLS = 8;
        const QString script = QStringLiteral("printf 'answer %s\\n' \"$1\"\necho noise >&2\n");
        // Sized before the threads start, so each thread writes its own element and no lock is
        // needed; growing the vector meanwhile could move the elements.
        std::vector<QString> answers(CALLS);
        std::vector<std::thread> threads;
        for (int i = 0; i < CALLS; ++i) {
            // i is captured by value because the loop changes it while earlier threads may still
            // run.
            threads.emplace_back([i, &answers, &script] {
                // A generous limit: this is about keeping answers apart, not speed.
                answers[i] = run_cmd(
                    {QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), QString::number(i)},
                    60s);
            });
        }
        // The joins come before the checks: QCOMPARE returns on failure, and destroying a thread
        // that is still joinable would end the program.
        for (std::thread &t : threads)
            t.join();
        for (int i = 0; i < CALLS; ++i)
            QCOMPARE(answers[i], QStringLiteral("answer %1").arg(i));
    }
};

QTEST_GUILESS_MAIN(TestRunCmd)
#include "tst_run_cmd.moc"
