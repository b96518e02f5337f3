#include "platform/DeviceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

TDeviceLock::~TDeviceLock() {
    // Closing the descriptor releases the lock.
    ::close(FFd);
}

TDeviceLock::TResult TDeviceLock::Acquire(const std::string& Path) {
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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

} // namespace platform
