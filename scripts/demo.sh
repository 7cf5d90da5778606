#!/usr/bin/env bash
# Compiles every piece in examples/ and prints where each output went.
set -euo pipefail
build=${1:-build/release}
out=out/examples
mkdir -p "$out"
# The score NAME.musicxml engraved as NAME.pdf, where LilyPond is installed
# (the demo does not need it).
engrave() {
  command -v musicxml2ly >/dev/null && command -v lilypond >/dev/null || return 0
  if musicxml2ly --output="$1.ly" "$1.musicxml" 2>"$1.lilypond.txt" &&
    lilypond --pdf --output="$1" "$1.ly" 2>>"$1.lilypond.txt"; then
    echo "$1.musicxml -> $1.pdf"
  else
    echo "LilyPond could not engrave $1.musicxml (see $1.lilypond.txt)" >&2
  fi
}
for src in examples/*.NVS; do
  name=$(basename "$src" .NVS)
  "$build/nuvor" "$src" "$out/$name.NVD" 2>/dev/null >"$out/$name.console.txt"
  echo "$src -> $out/$name.NVD"
  # The same piece as a MIDI file, a piano roll, a score and its sound, played
  # by the system's General MIDI SoundFont. nvs2mid names each file it writes
  # on standard error.
  # The demo's own folder: what an earlier demo wrote is replaced (--force),
  # also when it was written by a build whose files carry no mark yet.
  "$build/nvs2mid" --force -o "$out/$name.mid" -o "$out/$name.svg" -o "$out/$name.musicxml" \
    -o "$out/$name.wav" -- "$src"
  engrave "$out/$name"
done
# Pieces of several parts: one MIDI file with a track per part, a piano roll
# with a colour per part, a score with a part per part, the sound of all the
# parts together, and the bar check of every part.
for piece in examples/*.piece; do
  name=$(basename "$piece" .piece)
  "$build/nvs2mid" --force --check -o "$out/$name.mid" -o "$out/$name.svg" \
    -o "$out/$name.musicxml" -o "$out/$name.wav" -- "$piece"
  engrave "$out/$name"
done
