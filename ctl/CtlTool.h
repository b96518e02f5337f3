// SPDX-License-Identifier: MIT
#pragma once
// welkor-zidav-ctl: the station's settings, identity and live values from a shell. The logic runs
// in-process on any HID controller (hidapi, or the simulated bus of --simulate or of a test) and
// on the program clock, so that tests drive it against the simulated station in simulated time.

#include <ostream>
#include <string>
#include <vector>

#include "platform/HidPlatform.h"

namespace wlink {
class TTraceWriter;
}

namespace ctl {

// Exit codes, as --help documents them.
enum TExitCode : int {
    kExitOk = 0,
    kExitStation = 1, // the station failed, did not answer, or is not there
    kExitUsage = 2,   // bad command line, unreadable file, restore onto another station
    kExitInvalid = 3, // a value fails its field test; nothing was sent
};

struct TCtlEnv {
    std::ostream* Out = nullptr;
    std::ostream* Err = nullptr;
    // The devices to talk to. None: the simulated demo bus with --simulate, else hidapi.
    platform::TJvHidDeviceController* Controller = nullptr;
    // Where doctor looks for the udev rule. Empty: the system's rule folders and the install
    // prefix of this build.
    std::vector<std::string> RuleDirs;
    // Install prefix that doctor names in its fixes ("" for this build's prefix).
    std::string InstallPrefix;
    // Where the session trace goes as it comes (--trace-file); none when null.
    wlink::TTraceWriter* TraceFile = nullptr;
};

// Runs one command line (without the program name) and gives the exit code.
int RunCtl(const std::vector<std::string>& Args, const TCtlEnv& Env);

// The --help text.
std::string HelpText();

} // namespace ctl
