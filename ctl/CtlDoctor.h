// SPDX-License-Identifier: MIT
#pragma once
// doctor's checks as results, and the one printer that shows them. Not for use outside ctl/.

#include <QString>
#include <QStringList>
#include <vector>

#include "ctl/CtlSession.h"

namespace ctl {

enum class TCheckState {
    Ok,
    Problem,
    // What this system does not let the tool check: said after the checks, never a failure.
    NotChecked,
};

// What one check of doctor found.
struct TCheckResult {
    QString Name; // what was checked ("udev rule"); for NotChecked the whole sentence
    TCheckState State = TCheckState::Ok;
    QString Detail;
    QStringList Fix; // commands, in order
};

// Prints the checks, "ok  " or "FAIL" each with its fix indented below, then what was not
// checked, then "Everything looks right." when nothing failed; with --json the one object
// {"ok", "checks", "not_checked" (only when there is any)}. kExitOk, or kExitStation when a check
// failed.
int PrintChecks(const std::vector<TCheckResult>& Checks, const TOutput& Out);

} // namespace ctl
