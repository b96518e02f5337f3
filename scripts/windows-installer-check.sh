#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Windows installer and the portable zip of a Windows build (CPack's NSIS and ZIP
# generators) and tries them under wine, as a user would:
#   - the installer, silently (/S): the files in Program Files, the Start-menu entries, the
#     uninstall entry with the version and the publisher; the installed window's --version, the
#     installed tool's --simulate info, and its --simulate backup equal to the Linux tool's;
#   - the zip, unpacked into a folder of its own: its programs run from there;
#   - the uninstaller, silently: no file and no uninstall entry are left.
# Called by scripts/test-windows.sh with the build folder and wine64, WINEPREFIX set and a wine
# server running.
#   windows-installer-check.sh BUILD WINE64 [LINUX_CTL]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
wine64=$2
linux_ctl=${3:-$root/build-tests/ctl/welkor-zidav-ctl}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\welkor-zidav-rs"
vendor_key="HKLM\\Software\\$(sed -n 's/^set(CPACK_PACKAGE_VENDOR "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")\\welkor-zidav-rs"
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/Welkor Zidav RS configurator"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Welkor Zidav RS configurator"
fail() {
  echo "installer-check: FAILED: $*" >&2
  exit 1
}
say() { echo "installer-check: $*"; }
# The Windows path of a Unix path, through wine's Z: drive.
winpath() { echo "Z:${1//\//\\}"; }
# A program's standard output under wine, without the carriage returns of its console.
run() { "$wine64" "$@" 2>/dev/null | tr -d '\r'; }

(cd "$build" && cpack -G "NSIS;ZIP" >cpack.log 2>&1) || {
  tail -30 "$build/cpack.log" >&2
  fail "cpack"
}
installer="$build/welkor-zidav-rs-$version-windows-x86_64.exe"
zip="$build/welkor-zidav-rs-$version-windows-x86_64.zip"
[ -f "$installer" ] && [ -f "$zip" ] || fail "cpack made no $installer and $zip"
say "made $(basename "$installer") ($(du -h "$installer" | cut -f1)) and $(basename "$zip") ($(du -h "$zip" | cut -f1))"

# Install.
rm -rf "$installed" "$menu"
# What an earlier, failed run may have left: the uninstall entry and the installer's own key.
"$wine64" reg delete "$key" /f >/dev/null 2>&1 || true
"$wine64" reg delete "$vendor_key" /f >/dev/null 2>&1 || true
start=$SECONDS
"$wine64" "$installer" /S || fail "the installer exited with $?"
say "installed silently in $((SECONDS - start)) s"
for f in bin/welkor-zidav-rs.exe bin/welkor-zidav-ctl.exe bin/Qt6Core.dll bin/Qt6Gui.dll \
  bin/Qt6Widgets.dll bin/platforms/qwindows.dll bin/styles/qwindowsvistastyle.dll \
  bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll \
  licenses/LICENSE.txt licenses/Qt/LGPL-3.0-only.txt licenses/Qt/Qt-NOTICE.txt \
  licenses/Qt/qttranslations-copyright \
  licenses/mingw-w64-runtime/gcc-mingw-w64-base.txt Uninstall.exe; do
  [ -f "$installed/$f" ] || fail "not installed: $f"
done
# Qt's own texts of every language the build found them for (it put them beside the window).
qt_texts=$(cd "$build/app/translations" 2>/dev/null && ls qtbase_*.qm 2>/dev/null || true)
[ -n "$qt_texts" ] || fail "the build found none of Qt's translations"
for f in $qt_texts; do
  [ -f "$installed/bin/translations/$f" ] || fail "not installed: bin/translations/$f"
done
say "Qt's own texts installed:" $qt_texts
ls "$menu"/*.lnk >/dev/null 2>&1 || fail "no Start-menu entries in $menu"
say "Start-menu entries: $(cd "$menu" && ls | tr '\n' ',' | sed 's/,$//;s/,/, /g')"
entry=$(run reg query "$key")
display_version=$(echo "$entry" | sed -n 's/^ *DisplayVersion *REG_SZ *//p')
publisher=$(echo "$entry" | sed -n 's/^ *Publisher *REG_SZ *//p')
[ "$display_version" = "$version" ] || fail "uninstall entry's DisplayVersion is '$display_version'"
[ -n "$publisher" ] || fail "the uninstall entry names no publisher"
say "uninstall entry: DisplayVersion $display_version, Publisher $publisher"

# The installed programs.
shown=$(run "$installed/bin/welkor-zidav-rs.exe" --version)
echo "$shown" | grep -q "$version" || fail "the installed window's --version said: $shown"
say "the installed window's --version: $(echo "$shown" | head -n 1)"
info=$(run "$installed/bin/welkor-zidav-ctl.exe" --simulate info)
[ -n "$info" ] || fail "the installed tool's --simulate info printed nothing"
say "the installed tool's --simulate info: $info"
rm -f "$build/backup-windows.json"
run "$installed/bin/welkor-zidav-ctl.exe" --simulate backup "$(winpath "$build/backup-windows.json")" \
  >/dev/null
[ -s "$build/backup-windows.json" ] || fail "the installed tool's --simulate backup wrote no file"
if [ -x "$linux_ctl" ]; then
  "$linux_ctl" --simulate backup "$build/backup-linux.json" >/dev/null
  # Equal but for the moment each was made (its "created" line), which can fall in two seconds.
  cmp <(grep -v '"created":' "$build/backup-linux.json") \
    <(grep -v '"created":' "$build/backup-windows.json") ||
    fail "the Windows tool's backup differs from the Linux tool's"
  say "the installed tool's --simulate backup equals the Linux tool's, byte for byte but its time"
else
  fail "no Linux tool at $linux_ctl to compare the backup with"
fi

# The portable zip, from a folder of its own.
portable="$drive_c/users/Public/portable-welkor"
rm -rf "$portable"
mkdir -p "$portable"
(cd "$portable" && cmake -E tar xf "$zip")
exe=$(find "$portable" -name welkor-zidav-ctl.exe | head -n 1)
[ -n "$exe" ] || fail "the zip has no welkor-zidav-ctl.exe"
[ "$(run "$exe" --simulate info)" = "$info" ] || fail "the tool from the zip answers otherwise"
shown=$(run "$(dirname "$exe")/welkor-zidav-rs.exe" --version)
echo "$shown" | grep -q "$version" || fail "the window from the zip said: $shown"
rm -rf "$portable"
say "the zip's programs run from $portable"

# Uninstall. The uninstaller copies itself out of the folder and returns at once: wait for it.
"$wine64" "$installed/Uninstall.exe" /S || fail "the uninstaller exited with $?"
for _ in $(seq 240); do
  [ -e "$installed" ] || break
  sleep 0.25
done
[ ! -e "$installed" ] || fail "left after uninstalling: $(find "$installed" | head -n 5)"
[ ! -e "$menu" ] || fail "the Start-menu entries are left"
for left in "$key" "$vendor_key"; do
  if "$wine64" reg query "$left" >/dev/null 2>&1; then
    fail "the registry key $left is left"
  fi
done
say "uninstalled silently: no file, no Start-menu entry and no uninstall entry left"
