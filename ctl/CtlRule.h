#pragma once
// The udev rule that gives the logged-in user access to the maker's hidraw nodes. The same line
// stands in install/70-welkor-zidav.rules (a test compares them); doctor prints it in its fix.
//
// udev compares ATTRS{} values as case-sensitive globs, so "without regard to case" is spelled
// with a character class per letter. The 70- prefix sorts the rule before 73-seat-late.rules,
// which turns the uaccess tag into an ACL for the user of the active local session.

namespace ctl {

inline constexpr char kRuleFileName[] = "70-welkor-zidav.rules";
inline constexpr char kRuleLine[] =
    R"(SUBSYSTEM=="hidraw", ATTRS{manufacturer}=="*[Kk][Oo][Rr][Vv][Aa][Nn][Tt]*", TAG+="uaccess")";
// For users without an active local session (ssh): access through a group instead.
inline constexpr char kGroupRuleLine[] =
    R"(SUBSYSTEM=="hidraw", ATTRS{manufacturer}=="*[Kk][Oo][Rr][Vv][Aa][Nn][Tt]*", GROUP="plugdev", MODE="0660")";

} // namespace ctl
