#!/usr/bin/env bash
# make playground: the compiler built for WebAssembly with emscripten, then
# bundled with the editor into one page that opens from disk:
# BUILD/playground/nuvor-playground.html.
#
#   scripts/playground.sh [BUILD [JOBS]]    (BUILD defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc)}
# Debian's emscripten runs its optimiser on the system's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
wasm="$build/playground/wasm"
[ -f "$wasm/Makefile" ] || emcmake cmake -S playground -B "$wasm" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$wasm" -j "$jobs" >/dev/null
node playground/build.mjs "$wasm" "$build/playground/nuvor-playground.html" examples/*.NVS
