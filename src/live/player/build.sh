#!/bin/sh
# Builds player.bundle.js (or the file named), the one script the live server serves at
# /player.js: FluidSynth compiled for the browser (a classic script that
# sets the global Module, as js-synthesizer expects), then js-synthesizer
# and player.mjs bundled by esbuild. The bundle is committed, so building
# NUVOR needs no npm; run this (after npm ci here) when the packages or
# player.mjs change.
set -eu
out=$(realpath -m "${1:-$(dirname "$0")/player.bundle.js}")
cd "$(dirname "$0")"
fluidsynth=node_modules/js-synthesizer/externals/libfluidsynth-2.4.6.js
bundle=$(mktemp)
trap 'rm -f "$bundle"' EXIT
node_modules/.bin/esbuild player.mjs --bundle --format=iife --platform=browser --minify \
  --legal-comments=none --outfile="$bundle" --log-level=warning
{
  echo "/* FluidSynth (fluidsynth-emscripten), GNU LGPL 2.1: node_modules/js-synthesizer/externals */"
  cat "$fluidsynth"
  echo
  echo "/* js-synthesizer $(node -p "require('js-synthesizer/package.json').version"), BSD-3-Clause */"
  cat "$bundle"
} >"$out"
