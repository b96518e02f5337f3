// SPDX-License-Identifier: MIT
#pragma once
// A full disk for tests: a small tmpfs mounted on a folder, in a mount namespace of the calling
// thread alone (nothing shows outside the test), then filled to the brim, so that any write to it
// fails for want of space. Needs root, or a user namespace where the system allows one (a
// process without threads); Mount says why not otherwise, and the test skips with that reason.

#include <cerrno>
#include <cstring>
#include <string>

// Defined where a test can have a full disk: Linux alone has mount namespaces, which keep the small
// disk the test's own. The tests of a full disk are built there alone.
#if defined(__linux__)
#define WELKOR_TEST_FULL_DISK 1
#endif

#if defined(__linux__)
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

class TFullDisk {
public:
    TFullDisk() = default;
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;
    ~TFullDisk() { Unmount(); }

    // The folder is the plain folder again (and what was written on the disk is gone).
    void Unmount() {
#if defined(__linux__)
        if (!FDir.empty()) {
            ::umount2(FDir.c_str(), MNT_DETACH);
            FDir.clear();
        }
#endif
    }

    // Mounts a 64 KiB tmpfs on Dir (an empty folder); false with Reason set when it cannot.
    bool Mount(const std::string& Dir, std::string& Reason) {
#if defined(__linux__)
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (uid != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                Reason = std::string("not root, and no user namespace to mount a full disk in: ") +
                         std::strerror(errno);
                return false;
            }
            // Root inside the namespace: the user outside.
            if (!WriteProc("/proc/self/setgroups", "deny") ||
                !WriteProc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !WriteProc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
                Reason = std::string("the user namespace takes no id map: ") + std::strerror(errno);
                return false;
            }
        } else if (::unshare(CLONE_NEWNS) != 0) {
            Reason = std::string("no mount namespace: ") + std::strerror(errno);
            return false;
        }
        // Mounts made from here on stay in this namespace.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", Dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
            Reason = std::string("no tmpfs could be mounted: ") + std::strerror(errno);
            return false;
        }
        FDir = Dir;
        return true;
#else
        (void)Dir;
        Reason = "a full disk of its own is made on Linux only";
        return false;
#endif
    }

    // Mounts it on a new folder "full" in Parent; empty, or why it cannot be had.
    std::string MountIn(const std::string& Parent) {
        const std::string dir = Parent + "/full";
        std::string reason;
#if defined(__linux__)
        if (::mkdir(dir.c_str(), 0700) != 0) {
            return std::string("no folder for the full disk: ") + std::strerror(errno);
        }
#endif
        return Mount(dir, reason) ? std::string() : reason;
    }
    // Where it is mounted.
    const std::string& Path() const {
        return FDir;
    }

    // Fills the disk: a file grows until not one more byte fits.
    bool Fill() {
#if defined(__linux__)
        const std::string name = FDir + "/filler";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, "x", 1) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
#else
        return false;
#endif
    }

private:
#if defined(__linux__)
    static bool WriteProc(const char* Path, const std::string& Text) {
        const int fd = ::open(Path, O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const bool ok = ::write(fd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
        ::close(fd);
        return ok;
    }
#endif
    std::string FDir;
};
