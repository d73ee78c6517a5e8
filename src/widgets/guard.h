#pragma once

#include <QObject>

#include <functional>

namespace vellora {

// Runs step and keeps any exception from leaving it: what escapes is written
// to standard error, prefixed by where, and the caller goes on.
void run_guarded(const char *where, const std::function<void()> &step) noexcept;

// Connects a signal to an action so that nothing it throws leaves the slot.
template <typename Sender, typename Signal, typename Action>
void on(Sender *sender, Signal signal, QObject *context, const char *where, Action action)
{
    QObject::connect(sender, signal, context, [where, action] { run_guarded(where, action); });
}

} // namespace vellora
