#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace vellora {

// How one child process ended, with its raw output.
struct ChildRun {
    QString start_failure; // one line naming the program and the reason; empty if it started
    QString start_reason;  // the reason alone
    bool timed_out = false;
    int exit_code = 0; // exit status, or -N when signal N ended it
    QByteArray out;
    QByteArray err;
};

// Runs cmd (program and arguments, never through a shell) and reads both of
// its output streams until it exits or `timeout` passes. With `input` the
// child reads those bytes and then end of file; without it, it inherits our
// standard input. A child still running at the limit is ended: SIGTERM, the
// grace of run_limits(), SIGKILL. One that outlives even that is left to a
// background reaper, so the caller never waits for more than about timeout +
// term_grace + kill_wait.
ChildRun run_child(const QStringList &cmd, const std::optional<QByteArray> &input, std::chrono::milliseconds timeout);

} // namespace vellora
