#include "tools/root_runner.h"

#include "tools/child_process.h"
#include "tools/command_runner.h"
#include "tools/output_text.h"
#include "tools/run_limits.h"

namespace vellora {

namespace {

// What sudo -n prints when it would have to ask, in the C locale it is
// started under for that reason.
const QString PASSWORD_REQUIRED = QStringLiteral("sudo: a password is required");

// The tool args_list runs, also when it runs under "env NAME=VALUE ...".
QString tool_of(const QStringList &args_list)
{
    qsizetype i = 0;
    if (args_list.value(0) == QLatin1String("env")) {
        ++i;
        while (i < args_list.size() && args_list.at(i).contains(QLatin1Char('=')))
            ++i;
    }
    return args_list.value(i);
}

// cmd run with no input, its answer by run_root_task's rules; program names
// the tool in messages. Only sudo -n's own refusal means a password is
// required, not the same words among a tool's output.
RootRunResult run_without_password(const QStringList &cmd, const QString &program, bool through_sudo,
                                   std::chrono::milliseconds timeout)
{
    const ChildRun run = run_child(cmd, QByteArray(), timeout);
    if (!run.start_failure.isEmpty())
        throw CommandError(run.start_failure.toStdString());
    if (run.timed_out)
        return {QStringLiteral("Root task timed out."), false, false};

    const QString output = (decode_output(run.out, program) + decode_output(run.err, program)).trimmed();
    if (run.exit_code == 0)
        return {output.isEmpty() ? QStringLiteral("(no output)") : output, true, false, 0};
    // sudo's refusal is its one line and status 1: the command never ran.
    const bool refused = through_sudo && run.exit_code == 1 && run.out.isEmpty() && output == PASSWORD_REQUIRED;
    return {output.isEmpty() ? QStringLiteral("Root task failed with code %1").arg(run.exit_code) : output, false,
            refused, run.exit_code};
}

} // namespace

RootRunResult run_as_root(const QStringList &args_list, RootMode mode)
{
    return run_as_root(args_list, mode, run_limits().root_task);
}

RootRunResult run_as_root(const QStringList &args_list, RootMode mode, std::chrono::milliseconds timeout)
{
    switch (mode) {
    case RootMode::direct:
        return run_without_password(args_list, tool_of(args_list), false, timeout);
    case RootMode::sudo_no_prompt: {
        // sudo itself in the C locale, so that its refusal reads the same
        // under every language the user runs.
        const QStringList cmd =
            QStringList{QStringLiteral("env"), QStringLiteral("LC_ALL=C"), QStringLiteral("sudo"), QStringLiteral("-n")}
            + args_list;
        return run_without_password(cmd, QStringLiteral("sudo %1").arg(tool_of(args_list)).trimmed(), true, timeout);
    }
    case RootMode::sudo_password:
        break;
    }
    const RootTaskResult result = run_root_task_result(args_list, timeout);
    return {result.text, result.succeeded, false, result.exit_code};
}

} // namespace vellora
