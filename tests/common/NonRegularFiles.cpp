// SPDX-License-Identifier: MIT
#include "tests/common/NonRegularFiles.h"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

TNamedPipe::TNamedPipe(const std::string& FifoPath) {
#if defined(_WIN32)
    (void)FifoPath;
    static std::atomic<int> made{0};
    Name = "\\\\.\\pipe\\welkor-test-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++made);
    const HANDLE handle = CreateNamedPipeA(Name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4,
                                           4096, 4096, 0, nullptr);
    Made = handle != INVALID_HANDLE_VALUE;
    FHandle = Made ? handle : nullptr;
#else
    Name = FifoPath;
    ::unlink(Name.c_str());
    Made = ::mkfifo(Name.c_str(), 0600) == 0;
#endif
}

TNamedPipe::~TNamedPipe() {
#if defined(_WIN32)
    if (FHandle != nullptr) {
        CloseHandle(FHandle);
    }
#else
    if (Made) {
        ::unlink(Name.c_str());
    }
#endif
}

std::vector<std::string> NamesNotToReplace(const TNamedPipe& Pipe, const std::string& Dir) {
    std::vector<std::string> names = {Pipe.Name, Dir};
#if defined(_WIN32)
    names.push_back(kNullDevice);
    names.push_back(Dir + "/NUL");
#endif
    return names;
}
