// SPDX-License-Identifier: MIT
// The runner of the platform tests, which is also the second process of the device-lock tests
// when started as `platform_tests --lock-probe PATH`.

#include <gtest/gtest.h>

#include <string_view>

#include "tests/platform/LockProbe.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == testsupport::kLockProbeArgument) {
        return testsupport::LockProbe(argv[2]);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
