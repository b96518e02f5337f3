// SPDX-License-Identifier: MIT
// The advisory device lock: a second process that wants the node is refused while the first
// holds it, and gets it once the first lets go. A temporary file stands in for the hidraw node.

#include "platform/DeviceLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::TDeviceLock;

class DeviceLockTest : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/welkor-lock-XXXXXX";
        const int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ::close(fd);
        path = name;
    }
    void TearDown() override { ::unlink(path.c_str()); }

    // What Acquire gives in a child process: 0 locked, 1 refused as in use, 2 anything else.
    int AcquireInChild() const {
        const pid_t child = ::fork();
        if (child == 0) {
            const TDeviceLock::TResult result = TDeviceLock::Acquire(path);
            ::_exit(result.Lock ? 0 : result.ErrorNumber == EWOULDBLOCK ? 1 : 2);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string path;
};

TEST_F(DeviceLockTest, SecondProcessIsRefusedWhileTheFirstHoldsTheNode) {
    TDeviceLock::TResult held = TDeviceLock::Acquire(path);
    ASSERT_TRUE(held.Lock) << held.ErrorNumber;
    EXPECT_EQ(AcquireInChild(), 1);
    held.Lock.reset();
    EXPECT_EQ(AcquireInChild(), 0);
}

TEST_F(DeviceLockTest, SecondOpenInTheSameProcessIsRefusedToo) {
    // flock belongs to the open file, so one program with two claims is kept apart as well.
    const TDeviceLock::TResult first = TDeviceLock::Acquire(path);
    ASSERT_TRUE(first.Lock);
    const TDeviceLock::TResult second = TDeviceLock::Acquire(path);
    EXPECT_FALSE(second.Lock);
    EXPECT_EQ(second.ErrorNumber, EWOULDBLOCK);
}

TEST_F(DeviceLockTest, MissingNodeGivesTheOpenError) {
    const TDeviceLock::TResult result = TDeviceLock::Acquire(path + "-missing");
    EXPECT_FALSE(result.Lock);
    EXPECT_EQ(result.ErrorNumber, ENOENT);
}

} // namespace
