/*
 * Spreads a numbered set of reads over a few threads that draw their indexes from one shared
 * atomic counter, once the read of index 0 has succeeded on the calling thread.
 */
#include "engine/drive_round.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace vellora {

void run_drive_round(qsizetype count, const std::function<bool(qsizetype index)> &read)
{
    if (count <= 0 || !read(0))
        return;
    std::atomic<qsizetype> next = 1;
    const auto work = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            read(i);
    };
    std::vector<std::thread> workers;
    // A count of 3 gives 2 helpers; a count of 1 gives none.
    const qsizetype helpers = std::min<qsizetype>(CONCURRENT_READS, count - 1);
    for (qsizetype i = 0; i < helpers; ++i)
        workers.emplace_back(work);
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace vellora
