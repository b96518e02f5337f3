#pragma once
// An advisory lock on a device node, so that two programs of ours never interleave exchanges on
// one station: flock(LOCK_EX | LOCK_NB) on a descriptor of the node, held while the lock object
// lives. Other programs that take no lock are not kept out. Plain C++ (POSIX).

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
    // Opens Path read-only and locks it without waiting.
    static TResult Acquire(const std::string& Path);

private:
    explicit TDeviceLock(int Fd) : FFd(Fd) {}
    int FFd;
};

} // namespace platform
