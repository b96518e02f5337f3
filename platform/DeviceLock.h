// SPDX-License-Identifier: MIT
#pragma once
// An advisory lock on a device, so that two programs of ours never interleave exchanges on one
// station; held while the lock object lives. Other programs that take no lock are not kept out.
// Linux: flock(LOCK_EX | LOCK_NB) on a descriptor of the hidraw node. Other POSIX systems, whose
// device paths are no files: flock on a lock file in the temporary folder named after the path.
// Windows: a named mutex of the session named after the path. Plain C++.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Words of LastError for the two refusals a user can fix.
inline constexpr char kPermissionDeniedText[] = "permission denied";
inline constexpr char kInUseText[] = "in use by another program";

class TDeviceLock {
public:
    ~TDeviceLock();
    TDeviceLock(const TDeviceLock&) = delete;
    TDeviceLock& operator=(const TDeviceLock&) = delete;

    struct TResult {
        std::unique_ptr<TDeviceLock> Lock; // none when refused
        int ErrorNumber = 0;               // EWOULDBLOCK: another program holds it
    };
    // Locks the device at Path without waiting.
    static TResult Acquire(const std::string& Path);
    // What the lock of Path is taken on, as a user can look it up: the node itself (Linux), the
    // lock file (other POSIX systems), the mutex's name (Windows, "Local\\welkor-zidav-...").
    static std::string NameOf(const std::string& Path);

private:
    explicit TDeviceLock(std::intptr_t Handle) : FHandle(Handle) {}
    std::intptr_t FHandle; // descriptor, or HANDLE on Windows
};

} // namespace platform
