#!/usr/bin/env bash
# The WebAssembly build against the native programs of BUILD/debug, byte for
# byte (playground/differential.mjs): the examples, a share of the fuzz
# corpus and generated pieces of several lengths and seeds.
#
#   playground/differential.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
pieces=$(mktemp -d "${TMPDIR:-/tmp}/nuvor-differential.XXXXXX")
trap 'rm -rf "$pieces"' EXIT
for size in 0 300 5000; do
  for seed in 1 7; do
    "$build/debug/nuvor_gen_piece" "$size" "$seed" "$pieces/g${size}s$seed.NVS" >/dev/null
  done
done
# Every twentieth input of the corpus, always the same ones.
corpus=$(find fuzz/corpus -type f | LC_ALL=C sort | awk 'NR % 20 == 1')
# shellcheck disable=SC2086
node playground/differential.mjs "$build/debug" "$build/playground/wasm" examples/*.NVS \
  "$pieces"/*.NVS $corpus
