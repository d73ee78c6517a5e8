/*
 * Shares one set of limits between threads; readers get a copy, which later changes do not touch.
 */
#include "tools/run_limits.h"

#include <mutex>

namespace vellora {

namespace {
std::mutex limits_mutex;
RunLimits current_limits;
} // namespace

void set_run_limits(const RunLimits &limits)
{
    std::lock_guard lock(limits_mutex);
    current_limits = limits;
}

RunLimits run_limits()
{
    std::lock_guard lock(limits_mutex);
    return current_limits;
}

} // namespace vellora
