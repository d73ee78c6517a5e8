#include "tools/child_process.h"

#include "tools/program_lookup.h"
#include "tools/run_limits.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <climits>
#include <memory>
#include <system_error>
#include <thread>

namespace vellora {

namespace {

int remaining_ms(const QDeadlineTimer &deadline)
{
    return int(std::min<qint64>(deadline.remainingTime(), INT_MAX));
}

bool wait_for_exit(QProcess &process, const QDeadlineTimer &deadline)
{
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        process.waitForFinished(remaining_ms(deadline));
    return process.state() == QProcess::NotRunning;
}

QString start_failure_text(const QString &program, const QString &reason)
{
    return QStringLiteral("Cannot run %1: %2").arg(program, reason).simplified();
}

// QProcess words it "execvp: Permission denied"; the reason alone reads better.
QString start_failure_reason(const QProcess &process)
{
    static const QRegularExpression SYSCALL_PREFIX(QStringLiteral("^exec\\w*: "));
    return process.errorString().remove(SYSCALL_PREFIX);
}

// Waits for a child that ignored SIGKILL on a thread of its own, so it is
// reaped whenever the kernel lets it go. ~QProcess would block the caller for
// up to 30 s, so the process object must not die on the caller's path.
void hand_to_reaper(std::unique_ptr<QProcess> process)
{
    QProcess *stuck = process.release();
    stuck->moveToThread(nullptr); // lets the reaper thread pull it in
    std::thread([stuck] {
        stuck->moveToThread(QThread::currentThread());
        stuck->waitForFinished(-1);
        delete stuck;
    }).detach();
}

void end_child(std::unique_ptr<QProcess> process)
{
    const RunLimits limits = run_limits();
    // SIGTERM first: sudo relays it to its command, whereas a SIGKILLed sudo
    // would leave that command running as root.
    process->terminate();
    if (wait_for_exit(*process, QDeadlineTimer(limits.term_grace)))
        return;
    process->kill();
    if (wait_for_exit(*process, QDeadlineTimer(limits.kill_wait)))
        return;
    hand_to_reaper(std::move(process));
}

} // namespace

ChildRun run_child(const QStringList &cmd, const std::optional<QByteArray> &input, std::chrono::milliseconds timeout)
{
    ChildRun run;
    const QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
    const QString name = cmd.value(0);
    const QString path = find_program(name);
    if (path.isEmpty()) {
        run.start_reason = QString::fromStdString(std::make_error_code(std::errc::no_such_file_or_directory).message());
        run.start_failure = start_failure_text(name, run.start_reason);
        return run;
    }

    auto process = std::make_unique<QProcess>();
    if (!input)
        process->setInputChannelMode(QProcess::ForwardedInputChannel);
    process->start(path, cmd.mid(1));
    const bool started = process->waitForStarted(remaining_ms(deadline));
    if (!started && process->error() == QProcess::FailedToStart) {
        run.start_reason = start_failure_reason(*process);
        run.start_failure = start_failure_text(name, run.start_reason);
        return run;
    }
    if (started && input) {
        process->write(*input);
        process->closeWriteChannel();
    }
    if (!wait_for_exit(*process, deadline)) {
        run.timed_out = true;
        end_child(std::move(process));
        return run;
    }
    run.out = process->readAllStandardOutput();
    run.err = process->readAllStandardError();
    run.exit_code = process->exitStatus() == QProcess::CrashExit ? -process->exitCode() : process->exitCode();
    return run;
}

} // namespace vellora
