#!/usr/bin/env bash
# Compiles every piece in examples/ and prints where each output went.
set -euo pipefail
build=${1:-build/release}
out=out/examples
mkdir -p "$out"
for src in examples/*.NVS; do
  name=$(basename "$src" .NVS)
  "$build/nuvor" "$src" "$out/$name.NVD" 2>/dev/null >"$out/$name.console.txt"
  echo "$src -> $out/$name.NVD"
  # The same piece as a MIDI file and a piano roll.
  # nvs2mid names each file it writes on standard error.
  "$build/nvs2mid" -o "$out/$name.mid" -o "$out/$name.svg" -- "$src"
done
# Pieces of several parts: one MIDI file with a track per part, and the bar
# check of every part.
for piece in examples/*.piece; do
  name=$(basename "$piece" .piece)
  "$build/nvs2mid" --force --check -o "$out/$name.mid" -- "$piece"
done
