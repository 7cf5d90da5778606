#!/usr/bin/env bash
# make release: the release build of nuvor and nvs2mid, optimised with a
# record of their own runs.
#
#   scripts/release.sh [BUILD [JOBS]]    (BUILD defaults to build)
#
# First an instrumented build (BUILD/release-train) compiles training
# pieces: generated music (seeded apart from the benchmark's pieces) and the
# examples. It writes down how often each branch went which way
# (BUILD/release-profile). Then BUILD/release is built using that record.
# The record only steers the optimiser (which way a branch is laid out,
# what is inlined); the programs do exactly the same with or without it.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
jobs=${2:-$(nproc)}
train="$build/release-train"
release="$build/release"
case "$build" in
  /*) profile="$build/release-profile" ;;
  *) profile="$(pwd)/$build/release-profile" ;;
esac

cmake -S . -B "$train" -DCMAKE_BUILD_TYPE=Release -DNUVOR_TESTS=OFF \
  -DNUVOR_PROFILE=generate -DNUVOR_PROFILE_DIR="$profile" >/dev/null
cmake --build "$train" -j "$jobs" --target nuvor nvs2mid nuvor_gen_piece >/dev/null

# A fresh record each time: counts from runs of older code do not belong.
rm -rf "$profile"
mkdir -p "$profile"
# The training outputs start anew too: a file an older build wrote may not
# carry the mark that lets nvs2mid replace it.
pieces="$train/training"
rm -rf "$pieces"
mkdir -p "$pieces"
"$train/nuvor_gen_piece" 200000 7 "$pieces/train.NVS" >/dev/null
(
  cd "$pieces"
  # Short names in the working directory (a name starting with a
  # lower-case d would turn on the trace); the echo and DEV stay off.
  env -u DBG -u DEV ../nuvor train >/dev/null 2>&1
  env -u DBG -u DEV ../nvs2mid -q -o train.mid -o train.svg train >/dev/null 2>&1
) || { echo "release: a training run failed" >&2; exit 1; }
for src in examples/*.NVS; do
  env -u DBG -u DEV "$train/nuvor" "$src" "$pieces/example.NVD" >/dev/null 2>&1 &&
    env -u DBG -u DEV "$train/nvs2mid" -q -o "$pieces/example.mid" -- "$src" >/dev/null 2>&1 ||
    { echo "release: a training run failed on $src" >&2; exit 1; }
done

cmake -S . -B "$release" -DCMAKE_BUILD_TYPE=Release -DNUVOR_TESTS=OFF \
  -DNUVOR_PROFILE=use -DNUVOR_PROFILE_DIR="$profile" >/dev/null
cmake --build "$release" -j "$jobs"
