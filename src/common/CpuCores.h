#pragma once

namespace vx {

// Number of cores this process may run on: the CPU affinity mask when the
// system reports one (taskset, cgroup cpusets, containers), else the number
// of online cores. Always at least 1. Worker pools size themselves with it.
int usableCoreCount();

} // namespace vx
