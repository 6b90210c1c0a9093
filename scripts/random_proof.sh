#!/usr/bin/env bash
# The long run of the random-bytes proof of extended identification: every
# extended rule and refinement on MIB MiB of seeded pseudo-random files
# (default 4096), in a Release build of the engine tests (build/plain).
#
#   scripts/random_proof.sh [MIB]
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-4096}
cmake -S . -B build/plain -G Ninja -DREKUPER_BENCH=OFF -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/plain --target engine_tests > /dev/null
REKUPER_RANDOM_MIB=$mib ./build/plain/tests/engine/engine_tests --gtest_filter='ExtendedRandom.*' \
  --gtest_output="xml:build/random_proof.xml"
files=$(grep -o 'random_files" value="[0-9]*' build/random_proof.xml | grep -o '[0-9]*$')
echo "=== random proof: $mib MiB in ${files:-?} files, every rule alone and every refinement, no answer"
