#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace vellora {

// How a privileged tool is started: the caller's choice.
enum class RootMode {
    // `sudo -S` with the stored password on standard input: run_root_task_result,
    // as it stands. The window's way, also when it runs as root.
    sudo_password,
    // `sudo -n`: never asks for a password. When sudo would have to, the
    // answer says so (RootRunResult::password_required).
    sudo_no_prompt,
    // Started as it stands, without sudo: for a caller that is root already.
    direct,
};

// What a privileged tool ended with.
struct RootRunResult {
    QString text;                   // by run_root_task's rules: output, "(no output)", the code, the time-out
    bool succeeded = false;         // the command ran and exited with status 0
    bool password_required = false; // sudo -n refused because it needs a password
    int exit_code = -1;             // the tool's exit status; -1 when it did not run to its end
};

// Runs args_list as root in the given mode, with the root task limit of
// run_limits() unless a timeout is given. Every ordinary failure becomes
// text; throws CommandError when the program (sudo, or the tool itself when
// direct) cannot be started or its output is not valid UTF-8.
RootRunResult run_as_root(const QStringList &args_list, RootMode mode);
RootRunResult run_as_root(const QStringList &args_list, RootMode mode, std::chrono::milliseconds timeout);

} // namespace vellora
