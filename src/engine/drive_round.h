#pragma once

#include <QtGlobal>

#include <functional>

namespace vellora {

// Drives read at once: enough for a server's shelf, few enough for its bus.
inline constexpr int CONCURRENT_READS = 4;

// Reads count drives by calling read(i) for each index: the first alone, so
// that a sudo that refuses or wants a password is asked once, and, when it
// returns true, the others at most CONCURRENT_READS at a time, on threads of
// their own that this call joins. read is called from several threads at
// once. Call only on a worker thread: it returns when every read has.
void run_drive_round(qsizetype count, const std::function<bool(qsizetype index)> &read);

} // namespace vellora
