#pragma once

#include <functional>

namespace vellora {

// Runs step and keeps any exception from leaving it: what escapes is written
// to standard error, prefixed by where, and the caller goes on.
void run_guarded(const char *where, const std::function<void()> &step) noexcept;

} // namespace vellora
