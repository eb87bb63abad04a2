/*
 * Asks the scheduler for the calling thread's core mask, then the standard library.
 */
#include "common/CpuCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace vx {

int usableCoreCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

} // namespace vx
