#pragma once

#include <QByteArray>

#include <functional>

namespace vx {

// For the tests that stop a restore at a step of its swap: hook runs right
// before every rename of a swap, with its two paths. Nothing in the program
// sets it; the tests and their restore helper do. An empty hook removes it.
using SwapRenameHook = std::function<void(const QByteArray& from, const QByteArray& to)>;
void SetBeforeSwapRenameHook(SwapRenameHook hook);

} // namespace vx
