#pragma once

namespace vx {

// The disk-space estimate of the video format page, refreshed whenever the
// show's size may have changed. The music list sits below that page, so it
// reaches it through this interface, which the page implements.
class DiskspaceEstimate {
public:
    virtual ~DiskspaceEstimate() = default;
    virtual void Diskspace() = 0;
};

} // namespace vx
