// SPDX-License-Identifier: MIT
#pragma once
// Things with a file's name that are no regular file, for the tests of the files the programs
// open at the user's word, in each system's own form: a named pipe nobody has open (a FIFO in a
// folder; on Windows a pipe of the pipe namespace, \\.\pipe\...), and devices (/dev/null; on
// Windows NUL). Plain C++, and no system header: <windows.h> would define names of the window's
// controls (edt1, lst1 ...) as numbers.

#include <string>
#include <vector>

// Devices: one that takes every write and reads as empty, one that reads without end, one that
// takes no write for want of space. Windows has the first alone, NUL, which stands for all three.
#if defined(_WIN32)
inline constexpr const char* kNullDevice = "NUL";
inline constexpr const char* kZeroDevice = "NUL";
inline constexpr const char* kFullDevice = "NUL";
#else
inline constexpr const char* kNullDevice = "/dev/null";
inline constexpr const char* kZeroDevice = "/dev/zero";
inline constexpr const char* kFullDevice = "/dev/full";
#endif

// A named pipe with nobody at its other end, made for the object's time: a plain open of it for
// reading would wait for a writer, one for writing for a reader. FifoPath is where a FIFO is made
// (a name in the test's own folder); a Windows pipe lives in the pipe namespace instead, under a
// name of its own.
class TNamedPipe {
public:
    explicit TNamedPipe(const std::string& FifoPath);
    ~TNamedPipe();
    TNamedPipe(const TNamedPipe&) = delete;
    TNamedPipe& operator=(const TNamedPipe&) = delete;

    std::string Name; // UTF-8
    bool Made = false;

private:
    void* FHandle = nullptr; // Windows: the server end
};

// Names that are there but are no regular file, each one safe to hand to a write that replaces
// what it names (a new file renamed over it), which must refuse them all: Pipe, the folder Dir,
// and on Windows the device name NUL, also in Dir (a device name is a device in every folder). No
// device node is among them elsewhere: were the refusal gone, a run as root would replace
// /dev/null with a regular file.
std::vector<std::string> NamesNotToReplace(const TNamedPipe& Pipe, const std::string& Dir);
