// SPDX-License-Identifier: MIT
#pragma once
// The udev rule that gives the logged-in user access to the stations' hidraw nodes. The same line
// stands in install/70-welkor-zidav.rules (a test compares them); doctor prints it in its fix.
//
// The manufacturer string must hold "korvant" and the product string "welkor" and "zidav", in
// either order, as the programs' station test asks. Both ATTRS keys, and SUBSYSTEMS, must match
// on one and the same parent, the USB device: a hub or another device up the chain whose strings
// happen to hold the words grants nothing. udev compares ATTRS{} values as case-sensitive globs,
// so "without regard to case" is spelled with a character class per letter; "|" separates the
// two word orders. The 70- prefix sorts the rule before 73-seat-late.rules, which turns the
// uaccess tag into an ACL for the user of the active local session.

namespace ctl {

inline constexpr char kRuleFileName[] = "70-welkor-zidav.rules";
inline constexpr char kRuleLine[] =
    R"(SUBSYSTEM=="hidraw", SUBSYSTEMS=="usb", )"
    R"(ATTRS{manufacturer}=="*[Kk][Oo][Rr][Vv][Aa][Nn][Tt]*", )"
    R"(ATTRS{product}=="*[Ww][Ee][Ll][Kk][Oo][Rr]*[Zz][Ii][Dd][Aa][Vv]*|)"
    R"(*[Zz][Ii][Dd][Aa][Vv]*[Ww][Ee][Ll][Kk][Oo][Rr]*", TAG+="uaccess")";
// For users without an active local session (ssh): access through a group instead.
inline constexpr char kGroupRuleLine[] =
    R"(SUBSYSTEM=="hidraw", SUBSYSTEMS=="usb", )"
    R"(ATTRS{manufacturer}=="*[Kk][Oo][Rr][Vv][Aa][Nn][Tt]*", )"
    R"(ATTRS{product}=="*[Ww][Ee][Ll][Kk][Oo][Rr]*[Zz][Ii][Dd][Aa][Vv]*|)"
    R"(*[Zz][Ii][Dd][Aa][Vv]*[Ww][Ee][Ll][Kk][Oo][Rr]*", GROUP="plugdev", MODE="0660")";

} // namespace ctl
