// SPDX-License-Identifier: MIT
#pragma once
// The second process of the device-lock tests: it tries the lock on a path once and says how by
// its exit code. On Windows it is the test runner started again with kLockProbeArgument and the
// path (PlatformTestMain.cpp); elsewhere a forked child.

#include <cerrno>

#include "platform/DeviceLock.h"

namespace testsupport {

inline constexpr char kLockProbeArgument[] = "--lock-probe";

// 0 locked, 1 refused as in use, 2 anything else.
inline int LockProbe(const char* Path) {
    const platform::TDeviceLock::TResult result = platform::TDeviceLock::Acquire(Path);
    return result.Lock ? 0 : result.ErrorNumber == EWOULDBLOCK ? 1 : 2;
}

} // namespace testsupport
