#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Qt for 64-bit Windows, cross-built with Debian's mingw-w64 from Debian's own qt6-base source
# package, of the same version as the system's Qt (whose moc, rcc and uic serve as its host
# tools). Only what the configurator and its tests need: Core, Gui, Widgets and Test, the
# windows and offscreen platform plugins and the windows styles, as shared libraries.
#
# The result is kept outside the work tree, in ${XDG_CACHE_HOME:-~/.cache}/welkor-zidav-rs/,
# under a key made of the source version, the compiler's version and this script's own content;
# a second run with the same key only prints the folder. The last line printed on standard
# output is Qt's install prefix; everything else goes to standard error.
#   WELKOR_QT_WINDOWS_CACHE   another cache folder
#   WELKOR_QT_WINDOWS_JOBS    parallel jobs (default: nproc)
# Needs the packages of scripts/deps.sh --windows (it does not install them itself).
set -euo pipefail
script=$(realpath "$0")

mingw=x86_64-w64-mingw32
cxx=$mingw-g++-posix
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$qt_version" ]; then
  echo "build-qt-windows: the system's Qt (qt6-base-dev) is not installed" >&2
  exit 1
fi
compiler=$("$cxx" -dumpfullversion)-$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
own=$(sha256sum "$script" | cut -c1-12)
cache=${WELKOR_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/welkor-zidav-rs}
key="qt6-base-${qt_version//[:+~]/_}-mingw-${compiler//[:+~]/_}-$own"
prefix="$cache/qt-windows/$key"
if [ -f "$prefix/.complete" ]; then
  echo "build-qt-windows: cached in $prefix" >&2
  echo "$prefix"
  exit 0
fi

jobs=${WELKOR_QT_WINDOWS_JOBS:-$(nproc)}
work="$cache/qt-windows-work/$key"
rm -rf "$work" "$prefix"
mkdir -p "$work"

# The source package, through a private apt configuration: the system's sources stay as they
# are, and the deb-src entry lives only in the cache.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security $codename-security main
EOF
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")
echo "build-qt-windows: fetching Debian's qt6-base $qt_version source" >&2
apt-get "${apt_opts[@]}" -qq update >&2
(cd "$work" && apt-get "${apt_opts[@]}" -qq source --download-only "qt6-base=$qt_version" >&2)
dsc=$(ls "$work"/qt6-base_*.dsc)
dpkg-source --no-check -x "$dsc" "$work/src" >&2

echo "build-qt-windows: configuring for $mingw with $cxx $compiler" >&2
features_off=(sql network dbus concurrent xml printsupport opengl vulkan zstd icu
  # The link of the windows platform plugin needs both off together.
  direct2d directwrite3
  # Debian's tarball has no src/3rdparty/wintab.
  tabletevent)
flags=()
for f in "${features_off[@]}"; do flags+=("-DFEATURE_$f=OFF"); done
# Bundled third-party libraries: none of them is at hand for mingw.
for lib in zlib pcre2 harfbuzz freetype png jpeg doubleconversion libb2; do
  flags+=("-DFEATURE_system_$lib=OFF")
done
cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
  -DCMAKE_C_COMPILER="$mingw-gcc-posix" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_RC_COMPILER="$mingw-windres" \
  -DCMAKE_FIND_ROOT_PATH="/usr/$mingw" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_testlib=ON -DFEATURE_freetype=ON -DINPUT_opengl=no \
  "${flags[@]}" >"$work/configure.log" 2>&1 || {
  tail -40 "$work/configure.log" >&2
  exit 1
}
echo "build-qt-windows: building with $jobs jobs (about 20 minutes on 2 cores)" >&2
start=$SECONDS
cmake --build "$work/build" -j"$jobs" >"$work/build.log" 2>&1 || {
  grep -B5 -A20 -m3 -E 'error|FAILED' "$work/build.log" >&2
  exit 1
}
cmake --install "$work/build" >"$work/install.log" 2>&1
echo "build-qt-windows: built in $((SECONDS - start)) s" >&2
# Where the program's installation finds how this Qt was made (its licence note names it).
cat >"$prefix/BUILT-FROM.txt" <<EOF
Qt $qt_version for x86_64 Windows, built from Debian's qt6-base source package $qt_version
with $cxx $compiler by scripts/build-qt-windows.sh of the Welkor Zidav RS configurator.
EOF
# The licence texts of the source, for the installation's licence notes.
mkdir -p "$prefix/licenses"
cp "$work"/src/LICENSE.* "$prefix/licenses/" 2>/dev/null || true
cp -r "$work"/src/LICENSES "$prefix/licenses/" 2>/dev/null || true
cp "$work/src/debian/copyright" "$prefix/licenses/debian-copyright"
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
