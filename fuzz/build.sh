#!/usr/bin/env bash
# Builds the fuzz targets with clang and prints the path of each binary, one
# a line. FUZZ_BUILD_DIR picks the build directory (default build/fuzz),
# FUZZ_BUILD_JOBS the parallel compiles (default: one per CPU).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build/fuzz}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  CXX=clang++ cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" >&2
for target in fuzz_compile fuzz_writers fuzz_live_music; do
  echo "$build/$target"
done
