#!/usr/bin/env bash
# Cross-builds the 32-bit Windows program and its tests (build/win32) and
# runs the tests under Wine, with Xvfb as the display of the windows.
# Skips, with a message, when the cross compiler or Wine is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for tool in i686-w64-mingw32-g++-posix i686-w64-mingw32-windres wine wineboot wineserver xvfb-run; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ! -f /usr/src/googletest/CMakeLists.txt ]; then missing+=("/usr/src/googletest"); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "=== Windows build SKIPPED: missing ${missing[*]} (scripts/setup.sh installs them)"
  exit 0
fi

started=$(date +%s)
jobs=$(nproc)
export WINEPREFIX="$PWD/build/win32/wineprefix"
export WINEDEBUG=-all
echo "=== build: win32"
cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win32 -j "$jobs"
echo "=== tests: win32 (Wine $(wine --version 2>/dev/null))"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build/win32 --output-on-failure -j "$jobs" --timeout 600 || status=$?
wineserver -k >/dev/null 2>&1 || true
echo "=== win32: $(( $(date +%s) - started )) s"
exit $status
