// SPDX-License-Identifier: MIT
#pragma once
// Clears a busy flag of the window on every way out of a scope, exceptions included.

class TClearOnExit {
public:
    explicit TClearOnExit(bool& Flag) : FFlag(Flag) {}
    ~TClearOnExit() { FFlag = false; }
    TClearOnExit(const TClearOnExit&) = delete;
    TClearOnExit& operator=(const TClearOnExit&) = delete;

private:
    bool& FFlag;
};
