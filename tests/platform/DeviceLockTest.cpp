// SPDX-License-Identifier: MIT
// The advisory device lock: a second process that wants the device is refused while the first
// holds it, and gets it once the first lets go. A temporary file stands in for the hidraw node.

#include "platform/DeviceLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "tests/platform/LockProbe.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using platform::TDeviceLock;

// What LockProbe gives in another process (-1 when that process could not be run).
int AcquireInOtherProcess(const std::string& Path) {
#if defined(_WIN32)
    // This runner again, as the probe.
    std::wstring self(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (length == 0 || length >= self.size()) {
        ADD_FAILURE() << "GetModuleFileNameW failed: " << GetLastError();
        return -1;
    }
    self.resize(length);
    const std::string_view probe = testsupport::kLockProbeArgument;
    std::wstring commandLine = L"\"" + self + L"\" " + std::wstring(probe.begin(), probe.end()) +
                               L" \"" + std::filesystem::path(Path).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
        return -1;
    }
    CloseHandle(process.hThread);
    // Bounded, so that a probe that hangs fails the test instead of stalling the suite.
    const DWORD waited = WaitForSingleObject(process.hProcess, 60'000);
    DWORD code = 0;
    const bool exited = waited == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code);
    if (!exited) {
        TerminateProcess(process.hProcess, 3);
    }
    CloseHandle(process.hProcess);
    EXPECT_TRUE(exited);
    return exited ? static_cast<int>(code) : -1;
#else
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(testsupport::LockProbe(Path.c_str()));
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

class DeviceLockTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        path = (std::filesystem::temp_directory_path() /
                ("welkor-lock-" + std::to_string(random()) + std::to_string(random())))
                   .string();
        std::ofstream(path).put('x');
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

    std::string path;
};

TEST_F(DeviceLockTest, SecondProcessIsRefusedWhileTheFirstHoldsTheNode) {
    TDeviceLock::TResult held = TDeviceLock::Acquire(path);
    ASSERT_TRUE(held.Lock) << held.ErrorNumber;
    EXPECT_EQ(AcquireInOtherProcess(path), 1);
    held.Lock.reset();
    EXPECT_EQ(AcquireInOtherProcess(path), 0);
}

TEST_F(DeviceLockTest, SecondOpenInTheSameProcessIsRefusedToo) {
    // flock belongs to the open file, and a named mutex is one object for all its openers, so
    // one program with two claims is kept apart as well.
    const TDeviceLock::TResult first = TDeviceLock::Acquire(path);
    ASSERT_TRUE(first.Lock);
    const TDeviceLock::TResult second = TDeviceLock::Acquire(path);
    EXPECT_FALSE(second.Lock);
    EXPECT_EQ(second.ErrorNumber, EWOULDBLOCK);
}

TEST_F(DeviceLockTest, OtherDevicesAreLockedApart) {
    const std::string other = path + "-other";
    std::ofstream(other).put('x');
    const TDeviceLock::TResult first = TDeviceLock::Acquire(path);
    const TDeviceLock::TResult second = TDeviceLock::Acquire(other);
    EXPECT_TRUE(first.Lock) << first.ErrorNumber;
    EXPECT_TRUE(second.Lock) << second.ErrorNumber;
    EXPECT_EQ(AcquireInOtherProcess(other), 1);
    std::error_code ignored;
    std::filesystem::remove(other, ignored);
}

// Linux locks the node itself, so a missing node gives the open's error. Elsewhere the lock (a
// named mutex on Windows) stands apart from the device: it is had, and keeps a second claim out,
// and the device's own open then fails.
TEST_F(DeviceLockTest, MissingNodeGivesTheOpenErrorWhereTheNodeIsTheLock) {
    const TDeviceLock::TResult result = TDeviceLock::Acquire(path + "-missing");
#if defined(__linux__)
    EXPECT_FALSE(result.Lock);
    EXPECT_EQ(result.ErrorNumber, ENOENT);
#else
    EXPECT_TRUE(result.Lock) << result.ErrorNumber;
    const TDeviceLock::TResult second = TDeviceLock::Acquire(path + "-missing");
    EXPECT_FALSE(second.Lock);
    EXPECT_EQ(second.ErrorNumber, EWOULDBLOCK);
#endif
}

} // namespace
