#include "tools/command_runner.h"
#include "tools/run_limits.h"

#include "process_checks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <unistd.h>

using namespace std::chrono_literals;
using vellora::run_cmd;
using vellora::test::process_gone;

namespace {

const QString FREEZER = QStringLiteral("/sys/fs/cgroup/freezer");

// A cgroup v1 freezer group. A frozen task stays in the kernel even against
// SIGKILL until it is thawed, like a process waiting on a dying drive.
class FreezerGroup {
public:
    FreezerGroup()
        : path(FREEZER + QStringLiteral("/vellora-test-%1").arg(::getpid()))
    {
        created = QDir().mkdir(path);
    }
    ~FreezerGroup()
    {
        if (!created)
            return;
        thaw();
        if (QTest::qWaitFor([this] { return tasks().isEmpty(); }, 10000))
            QDir().rmdir(path);
    }
    FreezerGroup(const FreezerGroup &) = delete;
    FreezerGroup &operator=(const FreezerGroup &) = delete;

    bool usable() const { return created; }
    void thaw() const
    {
        QFile state(path + QStringLiteral("/freezer.state"));
        if (state.open(QIODevice::WriteOnly))
            state.write("THAWED\n");
    }
    QByteArray tasks() const
    {
        QFile procs(path + QStringLiteral("/cgroup.procs"));
        return procs.open(QIODevice::ReadOnly) ? procs.readAll().trimmed() : QByteArray();
    }

    const QString path;

private:
    bool created = false;
};

// Writes its pid, then freezes itself; the SIGTERM and SIGKILL of the runner
// stay pending until the group is thawed.
const QString FREEZE_SELF = QStringLiteral("echo $$ > \"$1\"\n"
                                           "echo $$ > \"$2/cgroup.procs\"\n"
                                           "echo FROZEN > \"$2/freezer.state\"\n"
                                           "exec sleep 60\n");

} // namespace

class TestStuckChild : public QObject {
    Q_OBJECT

private slots:
    // A short grace: these children either go at SIGTERM or never do.
    void initTestCase()
    {
        vellora::RunLimits limits;
        limits.term_grace = std::chrono::milliseconds(500);
        limits.kill_wait = std::chrono::milliseconds(500);
        vellora::set_run_limits(limits);
    }

    void child_that_ignores_sigkill_does_not_block_the_caller()
    {
        if (::geteuid() != 0 || !QFile::exists(FREEZER + QStringLiteral("/cgroup.procs")))
            QSKIP("needs root and the cgroup v1 freezer to hold a child against SIGKILL");
        QTemporaryDir dir;
        const QString pid_file = dir.filePath(QStringLiteral("pid"));
        std::future<QString> answer;
        const FreezerGroup group; // thawed before `answer` is dropped, so a hung call still ends
        QVERIFY2(group.usable(), "cannot create a freezer group");

        answer = std::async(std::launch::async, [&] {
            return run_cmd(
                {QStringLiteral("sh"), QStringLiteral("-c"), FREEZE_SELF, QStringLiteral("sh"), pid_file, group.path},
                1s);
        });
        QVERIFY2(answer.wait_for(20s) == std::future_status::ready, "the caller waited for a stuck child");
        QCOMPARE(answer.get(), QString());

        QFile pid_text(pid_file);
        QVERIFY(pid_text.open(QIODevice::ReadOnly));
        const pid_t pid = pid_text.readAll().trimmed().toInt();
        QVERIFY(pid > 0);
        QVERIFY2(!process_gone(pid), "the child was not stuck, so this proves nothing");

        // Once the kernel lets it go, the pending SIGKILL ends it and it is reaped.
        group.thaw();
        QTRY_VERIFY_WITH_TIMEOUT(process_gone(pid), 10000);
    }
};

QTEST_GUILESS_MAIN(TestStuckChild)
#include "tst_stuck_child.moc"
