#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly, in the project's own prefix
# (build/win32/wineprefix unless WINEPREFIX says otherwise). CMake uses this
# to run the cross-built tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build/win32/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/.rekuper-ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.rekuper-ready" ]; then
      wineboot -i >/dev/null 2>&1 || true
      # Windows draw their own frames and captions (there is no window
      # manager under Xvfb), so sizes and screenshots are as on Windows.
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
      wineserver -w || true
      # Wine's own fonts (Tahoma, Marlett for the caption buttons), which
      # this Wine does not find by itself in /usr/share/wine/fonts.
      mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
      cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
      wineserver -w || true
      touch "$WINEPREFIX/.rekuper-ready"
    fi
  ) 9>"$WINEPREFIX/.init-lock"
fi
exec wine "$@"
