#!/usr/bin/env bash
# Builds the release packages into dist/ (or the folder given):
#   rekuper_VERSION_ARCH.deb          the Debian package, checked by lintian
#   Rekuper-VERSION-win32.zip         the Windows programs, to run unpacked
#   Rekuper-VERSION-win32-setup.exe   the Windows installer
# each from a Release build of its own under build/package/. The Windows
# packages are skipped, with a message, without the MinGW cross compiler;
# the installer without NSIS.
#
#   ./scripts/package.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

dist=$(realpath -m "${1:-dist}")
jobs=$(nproc)
mkdir -p "$dist"

echo "=== package: Debian"
# Debian's compiler and linker flags for packages (hardening included).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build/package/linux -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DREKUPER_TESTS=OFF -DREKUPER_BENCH=OFF -DREKUPER_PACKAGE_DIR="$dist" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build/package/linux -j "$jobs"
rm -f "$dist"/rekuper_*.deb
(cd build/package/linux && cpack -G DEB >/dev/null)
deb=$(ls "$dist"/rekuper_*.deb)
if command -v lintian >/dev/null 2>&1; then
  echo "=== lintian $(basename "$deb") (errors fail, warnings and notes are shown)"
  status=0
  lintian --display-info --pedantic --fail-on error "$deb" 2>&1 || status=$?
  [ $status -eq 0 ] || { echo "lintian finds errors in $deb" >&2; exit 1; }
else
  echo "=== lintian SKIPPED: not installed (scripts/setup.sh installs it)"
fi

if ! command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1; then
  echo "=== package: Windows SKIPPED: no MinGW-w64 cross compiler (scripts/setup.sh installs it)"
else
  echo "=== package: Windows"
  cmake -S . -B build/package/win32 -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake \
    -DCMAKE_BUILD_TYPE=Release -DREKUPER_TESTS=OFF -DREKUPER_PACKAGE_DIR="$dist" >/dev/null
  rm -f "$dist"/Rekuper-*-win32.zip "$dist"/Rekuper-*-win32-setup.exe
  cmake --build build/package/win32 -j "$jobs" --target windows_packages >/dev/null
  command -v makensis >/dev/null 2>&1 ||
    echo "=== Windows installer SKIPPED: makensis missing (Debian package nsis; scripts/setup.sh installs it)"
fi

echo "=== packages in $dist"
ls -l "$dist"
