#!/usr/bin/env bash
# The release programs users run (the profiled build, scripts/release.sh)
# against the debug build: the same listing, console text, MIDI file, piano
# roll and exit status on every example and on a generated piece, with the
# trace and the echo on and off.
#
#   scripts/release_check.sh [BUILD]    (BUILD defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
pieces="$build/release-check"
mkdir -p "$pieces"
# Seeded apart from the benchmark's and the training's pieces.
"$build/debug/nuvor_gen_piece" 20000 31 "$pieces/generated.NVS" >/dev/null
bash scripts/compare_builds.sh "$build/debug" "$build/release" examples/*.NVS \
  "$pieces/generated.NVS"
