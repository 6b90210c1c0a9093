#!/usr/bin/env bash
# Runs a test program under Wine with the screen at another pixel density:
# run_at_dpi.sh DPI PROGRAM.exe [ARGUMENT...]. Wine takes the density from
# LogPixels in the prefix's registry when a program starts; it is put back
# to 96 afterwards, so the test must run alone (RUN_SERIAL). The program
# learns the density it must find from REKUPER_TEST_DPI.
set -euo pipefail
dpi=$1
shift
run="$(dirname "$0")/../../scripts/wine-run.sh"
set_dpi() {
  "$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
trap 'set_dpi 96' EXIT
set_dpi "$dpi"
REKUPER_TEST_DPI=$dpi "$run" "$@"
