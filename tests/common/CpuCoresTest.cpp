#include "common/CpuCores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

// Worker pools must follow the affinity mask (taskset, container cpusets),
// not the machine's core count.
TEST(CpuCoresTest, FollowsTheAffinityMask)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    const int allowed = CPU_COUNT(&saved);
    EXPECT_EQ(vx::usableCoreCount(), allowed);

    int first = -1;
    for (int i = 0; i < CPU_SETSIZE && first < 0; ++i)
        if (CPU_ISSET(i, &saved))
            first = i;
    ASSERT_GE(first, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int restricted = vx::usableCoreCount();
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(restricted, 1);
}
