/*
 * Turns an exception into one line on standard error.
 */
#include "widgets/guard.h"

#include <cstdio>
#include <exception>

namespace vellora {

void run_guarded(const char *where, const std::function<void()> &step) noexcept
{
    try {
        step();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vellora: %s: %s\n", where, e.what());
    } catch (...) {
        // Without this handler, a thrown value that is no std::exception would meet noexcept and
        // terminate the process.
        std::fprintf(stderr, "vellora: %s: unknown failure\n", where);
    }
}

} // namespace vellora
