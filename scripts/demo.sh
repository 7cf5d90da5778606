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
  "$build/nvs2mid" "$src" "$out/$name.mid" --svg "$out/$name.svg" >"$out/$name.nvs2mid.txt"
  echo "$src -> $out/$name.mid"
  echo "$src -> $out/$name.svg"
done
# Pieces of several parts: one MIDI file with a track per part, and the bar
# check of every part.
for piece in examples/*.piece; do
  name=$(basename "$piece" .piece)
  "$build/nvs2mid" "$piece" "$out/$name.mid" --check >"$out/$name.nvs2mid.txt"
  echo "$piece -> $out/$name.mid"
done
