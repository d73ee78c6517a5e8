#pragma once

#include "widgets/guard.h"

#include <QPointer>

#include <functional>
#include <type_traits>

namespace vellora {

// Runs step on the UI thread as soon as the event loop is free. Safe from
// any thread; nothing runs once the application is gone.
void post_step(std::function<void()> step);

// The same for a step on target, for workers that may outlive it: take the
// QPointer on the UI thread when the worker starts, post through it later.
// The step is dropped if target is gone by then, and runs guarded.
template <typename T> void post_to(const QPointer<T> &target, std::type_identity_t<std::function<void(T &)>> step)
{
    post_step([target, step = std::move(step)] {
        // Checked here, on the UI thread, where target is destroyed.
        if (target)
            run_guarded("posted step", [&] { step(*target); });
    });
}

} // namespace vellora
