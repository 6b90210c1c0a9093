#!/usr/bin/env bash
# Builds Rekuper and starts the window program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DREKUPER_TESTS=OFF -DREKUPER_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
if [ -x build/release/src/gui/rekuper ]; then
  exec build/release/src/gui/rekuper
fi
exec build/release/src/cli/rekuper-cli --help
