// SPDX-License-Identifier: MIT
#include "platform/DeviceLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace platform {

#if !defined(__linux__)
namespace {

// The name that stands for a device path where the path is no file: "welkor-zidav-" and 16
// hexadecimal digits of a hash of the path.
std::string DeviceLockName(const std::string& Path) {
    // FNV-1a, 64 bits.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : Path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("welkor-zidav-") + digits;
}

} // namespace
#endif

#if defined(_WIN32)

TDeviceLock::~TDeviceLock() {
    CloseHandle(reinterpret_cast<HANDLE>(FHandle));
}

std::string TDeviceLock::NameOf(const std::string& Path) {
    // Local: the user's session. Programs of other sessions (other users) do not see it.
    return "Local\\" + DeviceLockName(Path);
}

TDeviceLock::TResult TDeviceLock::Acquire(const std::string& Path) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, NameOf(Path).c_str());
    if (mutex == nullptr) {
        return {nullptr, EACCES};
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return {nullptr, EWOULDBLOCK};
    }
    return {std::unique_ptr<TDeviceLock>(new TDeviceLock(reinterpret_cast<std::intptr_t>(mutex))),
            0};
}

#else

TDeviceLock::~TDeviceLock() {
    // Closing the descriptor releases the lock.
    ::close(static_cast<int>(FHandle));
}

std::string TDeviceLock::NameOf(const std::string& Path) {
#if defined(__linux__)
    return Path;
#else
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder + DeviceLockName(Path) + ".lock";
#endif
}

TDeviceLock::TResult TDeviceLock::Acquire(const std::string& Path) {
#if defined(__linux__)
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
#else
    const int fd = ::open(NameOf(Path).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
#endif
    if (fd < 0) {
        return {nullptr, errno};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return {nullptr, error};
    }
    return {std::unique_ptr<TDeviceLock>(new TDeviceLock(fd)), 0};
}

#endif

} // namespace platform
