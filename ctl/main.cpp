// SPDX-License-Identifier: MIT
// welkor-zidav-ctl: the Welkor Zidav RS station from a shell; see --help.

#include <clocale>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "ctl/CtlTool.h"

int main(int argc, char* argv[]) {
    // hidapi converts the USB strings with the C library's locale.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
#if !defined(_WIN32)
    // A write to a pipe whose reader left fails with a message instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    ctl::TCtlEnv env;
    env.Out = &std::cout;
    env.Err = &std::cerr;
    return ctl::RunCtl(args, env);
}
