#pragma once

namespace vx {

// Shows the busy cursor for its lifetime; nests, and is restored also when the
// work in between throws.
class HourglassGuard {
public:
    HourglassGuard();
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard&) = delete;
    HourglassGuard& operator=(const HourglassGuard&) = delete;

private:
    bool m_active = false;
};

} // namespace vx
