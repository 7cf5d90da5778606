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
done
