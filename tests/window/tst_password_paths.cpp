// The password on its way through a drive report, a self-test and a
// power-off: only ever on sudo's standard input, once per run, and nowhere
// else -- not in any argument vector or environment, view, dialog, stderr or
// the drive history.
#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "tools/password_store.h"
#include "window/vellora_app.h"
#include "window_access.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

using namespace std::chrono_literals;
using vellora::VelloraApp;
using vellora::test::FakeTools;
using vellora::test::fill_volumes;
using vellora::test::fixture;
using vellora::test::MessageBoxCatcher;
using vellora::test::widget;

namespace {

// Holds blanks, both kinds of quote, a command substitution and a letter that takes two bytes in
// UTF-8. A step that splits, expands or re-encodes it would change the bytes that reach sudo, and
// the comparison with stdin_of_sudo() would fail.
const QString PASSWORD = QStringLiteral("c0rrect h'orse \"$(touch x)\" \u00e9");

// The log holds no entry before the test and the finished test after it.
const QByteArray SMARTCTL_SCRIPT = R"(case "$1" in
-i) cat "$FAKE_DIR/report" ;;
-t) echo 'Testing has begun.' ;;
-l) if [ -e "$FAKE_DIR/logged" ]; then cat "$FAKE_DIR/log"; else : > "$FAKE_DIR/logged"; echo 'No self-tests have been logged.'; fi ;;
esac
)";

const QByteArray LSBLK_SCRIPT = "case \"$1\" in\n"
                                "-o) printf 'NAME SIZE\\nsdb 1.8T\\n' ;;\n"
                                "-nrpo) printf '/dev/sdb \\n/dev/sdb1 /mnt/b\\n' ;;\n"
                                "esac\n";

const QByteArray UDISKSCTL_SCRIPT = "case \"$1\" in\n"
                                    "unmount) echo 'Unmounted /dev/sdb1.' ;;\n"
                                    "power-off) : ;;\n"
                                    "esac\n";

// Sends this process's standard error to a file for one scope.
class StderrCapture {
public:
    // Works on the file descriptor, not on the stdio stream: dup() keeps the old target in saved
    // and dup2() points descriptor 2 at the temporary file. So it also catches what is written
    // past stdio, and the output of child processes that inherit the descriptor.
    StderrCapture()
    {
        file.open();
        // Text still buffered from before belongs to the old target; without the flush it would
        // end up in the capture.
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        ::dup2(file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    // Ends the capture, so later output goes to the real standard error. The file is read through
    // a second QFile because the descriptor written to shares its offset with file and stands at
    // the end of the text; a fresh open starts at 0.
    QByteArray text()
    {
        restore();
        QFile read_back(file.fileName());
        read_back.open(QIODevice::ReadOnly);
        return read_back.readAll();
    }

private:
    // Runs from text() and again from the destructor, so it has to bear a second call: saved is -1
    // once the old target is back, and the call returns at once. The flush comes before dup2() so
    // that buffered text still lands in the file.
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        saved = -1;
    }

    // Deletes its file when destroyed, which happens after the destructor's body has put
    // descriptor 2 back.
    QTemporaryFile file;
    int saved = -1;
};

} // namespace

class TestPasswordPaths : public QObject {
    Q_OBJECT

private slots:
    void password_goes_to_sudo_stdin_only();
};

// Goes through the whole session in one window: store the password, read a report, run a short
// self-test, power the drive off. Texts are gathered in shown on the way, and the leak checks
// follow once the window is gone.
void TestPasswordPaths::password_goes_to_sudo_stdin_only()
{
    FakeTools tools;
    tools.accept_password(PASSWORD);
    tools.answer(QStringLiteral("findmnt"), "/dev/sdb1\n");
    tools.script(QStringLiteral("lsblk"), LSBLK_SCRIPT);
    tools.script(QStringLiteral("smartctl"), SMARTCTL_SCRIPT);
    tools.script(QStringLiteral("udisksctl"), UDISKSCTL_SCRIPT);
    tools.write_file(QStringLiteral("report"),
                     fixture(QStringLiteral("smartctl/report-ata-hdd-when-failed-column-passed.txt")));
    tools.write_file(QStringLiteral("log"), fixture(QStringLiteral("smartctl/selftest-completed.txt")));

    // Made before the window and read after the window's block has ended, so messages from its
    // construction and destruction are searched too.
    StderrCapture err;
    QStringList shown; // every text the user was shown
    {
        vellora::VelloraOptions options;
        options.device_exists = [](const QString &) { return true; };
        options.selftest_timing = {10ms, 5s, 5s};
        VelloraApp app(options);
        auto *pw_entry = widget<QLineEdit>(app, QStringLiteral("pw_entry"));
        auto *volumes_box = widget<QListWidget>(app, QStringLiteral("volumes_box"));
        auto *smart_box = widget<QTextEdit>(app, QStringLiteral("smart_box"));
        auto *unmount_entry = widget<QLineEdit>(app, QStringLiteral("unmount_entry"));
        auto *output_box = widget<QTextEdit>(app, QStringLiteral("output_box"));
        auto *analysis_box = widget<QTextEdit>(app, QStringLiteral("analysis_box"));
        fill_volumes(tools, app, {{"/dev/sdb1", "/mnt/b", "1111-2222"}});

        pw_entry->setText(PASSWORD);
        {
            // The box's text is read with no wait, so the catcher must exist before the key press
            // and the box must have come and gone by the time keyClick() returns.
            MessageBoxCatcher saved;
            QTest::keyClick(pw_entry, Qt::Key_Return);
            shown << saved.title + saved.text;
        }
        QCOMPARE(vellora::sudo_password(), PASSWORD);

        // Selecting the row is what starts the report; the password was stored before, as smartctl
        // runs through sudo.
        volumes_box->setCurrentRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(output_box->toPlainText().startsWith(QLatin1String("Drive info for /dev/sdb")), 30000);
        shown << smart_box->toPlainText() << output_box->toPlainText();
        QVERIFY2(smart_box->toPlainText().contains(QLatin1String("PASSED")), qPrintable(smart_box->toPlainText()));

        // The fake's first -l answer reports an empty log and creates $FAKE_DIR/logged; a later -l
        // then prints the finished test. The text waited for can therefore come only from a poll
        // after the baseline.
        vellora::test::press(app, QStringLiteral("short_button"));
        QTRY_VERIFY_WITH_TIMEOUT(analysis_box->toPlainText().contains(QLatin1String("completed without error")), 30000);
        shown << output_box->toPlainText() << analysis_box->toPlainText();

        unmount_entry->setText(QStringLiteral("/dev/sdb"));
        {
            MessageBoxCatcher done;
            vellora::test::press(app, QStringLiteral("unmount_button"));
            QTRY_COMPARE_WITH_TIMEOUT(done.seen, 1, 30000);
            QCOMPARE(done.title, QStringLiteral("Drive Unmounted"));
            shown << done.title + done.text;
        }
        shown << smart_box->toPlainText() << output_box->toPlainText() << analysis_box->toPlainText();
    }
    // The store outlives the window, so it is emptied by hand; the checks below use the PASSWORD
    // constant.
    vellora::set_sudo_password(QString());
    const QByteArray stderr_text = err.text();

    // One sudo per root run, each fed the password and one line feed, then end of file.
    const int root_runs = tools.call_count(QStringLiteral("smartctl")) + tools.call_count(QStringLiteral("udisksctl"));
    QVERIFY(tools.call_count(QStringLiteral("smartctl")) >= 4); // report, baseline log, start, a poll
    // One unmount of /dev/sdb1, the only mounted entry lsblk lists, and one power-off of /dev/sdb.
    QCOMPARE(tools.call_count(QStringLiteral("udisksctl")), 2);
    // Equality catches both a root tool started without sudo and a sudo run that starts no tool.
    QCOMPARE(tools.call_count(QStringLiteral("sudo")), root_runs);
    for (int n = 1; n <= root_runs; ++n)
        QCOMPARE(tools.stdin_of_sudo(n), PASSWORD.toUtf8() + '\n');

    // An entry is a tool's name and its call number, counted from 1: "smartctl 2" gives tool
    // "smartctl" and n 2, the pair that args() and env_of() take.
    for (const QString &call : tools.call_order()) {
        const QString tool = call.section(QLatin1Char(' '), 0, 0);
        const int n = call.section(QLatin1Char(' '), 1).toInt();
        // An argument cannot contain a NUL, so joining with it keeps neighbours apart: a match
        // lies within one argument and is not made up by the join.
        QVERIFY2(!tools.args(tool, n).join(QChar(u'\0')).contains(PASSWORD), qPrintable(call + " arguments"));
        QVERIFY2(!tools.env_of(tool, n).contains(PASSWORD.toUtf8()), qPrintable(call + " environment"));
    }
    for (const QString &text : shown)
        QVERIFY2(!text.contains(PASSWORD), qPrintable(text));
    QVERIFY2(!stderr_text.contains(PASSWORD.toUtf8()), stderr_text.constData());

    // The report names its drive, so the history holds it, in the file or its log.
    const QDir history(tools.dir() + QStringLiteral("/data/vellora"));
    const QStringList files = history.entryList(QDir::Files);
    QVERIFY2(files.contains(QStringLiteral("history.sqlite")), qPrintable(files.join(' ')));
    QByteArray stored;
    // All files of the folder are searched together, since SQLite may still hold fresh rows in a
    // journal beside the database.
    for (const QString &name : files) {
        QFile file(history.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        stored += file.readAll();
    }
    // Proves that the drive's record was really read; without it, the next check would also pass
    // on empty files.
    QVERIFY(stored.contains("WD-WMATV0999999"));
    QVERIFY(!stored.contains(PASSWORD.toUtf8()));
}

QTEST_MAIN(TestPasswordPaths)
#include "tst_password_paths.moc"
