#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <stdexcept>

namespace vellora {

// An unexpected failure of a child process: it could not be started, or its
// output was not valid text. what() is the description shown to the user.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs an unprivileged query tool. Returns trimmed stdout, else trimmed stderr,
// else "". The exit status is ignored; a time-out gives "". A program that
// cannot be started gives a one-line text naming it and the reason.
// Throws CommandError only for output that is not valid UTF-8. Without a
// timeout the query limit of run_limits() holds (8 s).
QString run_cmd(const QStringList &cmd);
QString run_cmd(const QStringList &cmd, std::chrono::milliseconds timeout);

// What a root task ended with, for callers that must tell success from failure.
struct RootTaskResult {
    QString text;           // the same text run_root_task returns
    bool succeeded = false; // the command ran and exited with status 0
    int exit_code = -1;     // its exit status (sudo passes the tool's on); -1 when it did not run to its end
};

// Runs args_list as root through `sudo -S`, feeding it the stored password.
// Every ordinary failure becomes text; throws CommandError when sudo cannot be
// started or its output is not valid UTF-8. Without a timeout the root task
// limit of run_limits() holds (30 s).
RootTaskResult run_root_task_result(const QStringList &args_list);
RootTaskResult run_root_task_result(const QStringList &args_list, std::chrono::milliseconds timeout);
QString run_root_task(const QStringList &args_list);
QString run_root_task(const QStringList &args_list, std::chrono::milliseconds timeout);

} // namespace vellora
