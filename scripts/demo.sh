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
  "$build/nvs2mid" --force -o "$out/$name.mid" -o "$out/$name.svg" -- "$src"
done
