/*
 * Runs tools through run_child and turns each outcome into text. run_cmd drops the exit status,
 * while the root variants put sudo in front, feed it the stored password and keep success and exit
 * code in RootTaskResult. Start failures and time-outs are handled before any decoding, since such
 * runs carry no output.
 */
#include "tools/command_runner.h"

#include "tools/child_process.h"
#include "tools/output_text.h"
#include "tools/password_store.h"
#include "tools/run_limits.h"

namespace vellora {

namespace {

// The tool a root task runs, for messages: "sudo smartctl" also when it runs
// under "env NAME=VALUE ...".
QString root_program(const QStringList &args_list)
{
    // For {"env", "A=1", "smartctl"} i stops at 2, giving "sudo smartctl"; when nothing is left,
    // value() is empty and "sudo" remains.
    qsizetype i = 0;
    if (args_list.value(0) == QLatin1String("env")) {
        ++i;
        while (i < args_list.size() && args_list.at(i).contains(QLatin1Char('=')))
            ++i;
    }
    return QStringLiteral("sudo %1").arg(args_list.value(i)).trimmed();
}

} // namespace

QString run_cmd(const QStringList &cmd)
{
    return run_cmd(cmd, run_limits().query);
}

QString run_cmd(const QStringList &cmd, std::chrono::milliseconds timeout)
{
    const ChildRun run = run_child(cmd, std::nullopt, timeout);
    if (!run.start_failure.isEmpty())
        return run.start_failure;
    if (run.timed_out)
        return {};
    const QString out = decode_output(run.out, cmd.first()).trimmed();
    const QString err = decode_output(run.err, cmd.first()).trimmed();
    return out.isEmpty() ? err : out;
}

RootTaskResult run_root_task_result(const QStringList &args_list)
{
    return run_root_task_result(args_list, run_limits().root_task);
}

RootTaskResult run_root_task_result(const QStringList &args_list, std::chrono::milliseconds timeout)
{
    // One read serves both the check and the input, whatever the UI thread
    // stores meanwhile.
    const QString password = sudo_password();
    if (password.isEmpty())
        return {QStringLiteral("\u26A0 No sudo password set."), false};

    const QStringList cmd = QStringList{QStringLiteral("sudo"), QStringLiteral("-S")} + args_list;
    // sudo -S reads the password up to the line feed; run_child then closes the channel.
    const ChildRun run = run_child(cmd, (password + QLatin1Char('\n')).toUtf8(), timeout);
    if (!run.start_failure.isEmpty())
        throw CommandError(run.start_failure.toStdString());
    // A timed-out run still holds exit_code 0, so this test must come before the success check
    // below.
    if (run.timed_out)
        return {QStringLiteral("Root task timed out."), false};

    const QString program = root_program(args_list);
    // Standard error is appended even on success, directly after standard output.
    const QString output = (decode_output(run.out, program) + decode_output(run.err, program)).trimmed();
    if (run.exit_code == 0)
        return {output.isEmpty() ? QStringLiteral("(no output)") : output, true, 0};
    // With no output, a sudo ended by signal 9 reads "Root task failed with code -9".
    return {output.isEmpty() ? QStringLiteral("Root task failed with code %1").arg(run.exit_code) : output, false,
            run.exit_code};
}

QString run_root_task(const QStringList &args_list)
{
    return run_root_task_result(args_list).text;
}

QString run_root_task(const QStringList &args_list, std::chrono::milliseconds timeout)
{
    return run_root_task_result(args_list, timeout).text;
}

} // namespace vellora
