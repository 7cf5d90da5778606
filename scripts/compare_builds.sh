#!/usr/bin/env bash
# Runs two builds of the programs on the same sources and requires the same
# result of both, byte for byte: nuvor's listing, standard output, standard
# error and exit status, and, where both builds have nvs2mid, every file it
# writes (MIDI file, piano roll, MusicXML score, JSON events, page and, for
# one run a source, a short sound file), its messages and exit statuses,
# also for a piece of two parts made of the source. Each source runs with
# the parser trace on and off (a source name that starts with a lower-case
# d turns it on) and with the debug echo on and off (DBG set or not).
#
# The sound is rendered with COMPARE_SOUNDFONT (the small General MIDI
# SoundFont that Debian ships, by default); without it no sound is compared.
#
#   scripts/compare_builds.sh BUILD_A BUILD_B SOURCE...
#
# BUILD_A and BUILD_B are directories that hold nuvor (and nvs2mid).
# COMPARE_SHOW=1 shows the start of each difference.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 BUILD_A BUILD_B SOURCE..." >&2; exit 2; }
build_a=$(cd "$1" && pwd)
build_b=$(cd "$2" && pwd)
shift 2
with_midi=0
if [ -x "$build_a/nvs2mid" ] && [ -x "$build_b/nvs2mid" ]; then with_midi=1; fi

soundfont=${COMPARE_SOUNDFONT:-/usr/share/sounds/sf2/TimGM6mb.sf2}

work=$(mktemp -d "${TMPDIR:-/tmp}/nuvor-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One run of one build: the programs are copied to the same place for both
# builds, so that nothing that names them can differ.
run_one() {
  local build=$1 source=$2 name=$3 echo=$4 out=$5 sound=${6:-off}
  rm -rf "$work/bin" "$out"
  mkdir -p "$work/bin" "$out"
  cp "$build/nuvor" "$work/bin/nuvor"
  [ "$with_midi" = 1 ] && cp "$build/nvs2mid" "$work/bin/nvs2mid"
  cp "$source" "$out/$name.NVS"
  (
    cd "$out"
    unset DEV DBG
    [ "$echo" = on ] && export DBG=
    status=0
    "$work/bin/nuvor" "$name" >nuvor.out 2>nuvor.err || status=$?
    echo "$status" >nuvor.status
    if [ "$with_midi" = 1 ]; then
      status=0
      # Both forms of its command line: outputs named with -o, or after the source.
      help=$("$work/bin/nvs2mid" --help 2>&1 || true)
      if [[ "$help" == *"-o FILE"* ]]; then
        "$work/bin/nvs2mid" -o "$name.mid" -o "$name.svg" --check "$name" >nvs2mid.out \
          2>nvs2mid.err || status=$?
      else
        "$work/bin/nvs2mid" "$name" "$name.mid" --svg "$name.svg" --check >nvs2mid.out \
          2>nvs2mid.err || status=$?
      fi
      echo "$status" >nvs2mid.status
      if [[ "$help" == *"--format"* ]]; then
        status=0
        # No SoundFont, so the page plays no sound: an Ogg Vorbis stream is
        # numbered at random, and so differs from run to run.
        "$work/bin/nvs2mid" -o "$name.musicxml" -o "$name.json" -o "$name.html" \
          --soundfont "$work/none.sf2" "$name" \
          >formats.out 2>formats.err || status=$?
        echo "$status" >formats.status
        # A piece of two parts, both this source; an event list is refused.
        printf 'piece Compared\npart %s.NVS name=One\npart %s.NVS name=Two drums\n' \
          "$name" "$name" >"$name.piece"
        status=0
        "$work/bin/nvs2mid" --check -o piece.mid -o piece.musicxml -o piece.svg "$name.piece" \
          >piece.out 2>piece.err || status=$?
        echo "$status" >piece.status
        status=0
        "$work/bin/nvs2mid" -o piece.json "$name.piece" >piece-json.out 2>piece-json.err ||
          status=$?
        echo "$status" >piece-json.status
        if [ "$sound" = on ]; then
          status=0
          "$work/bin/nvs2mid" --to-bar 2 -o short.wav -o short.html --soundfont "$soundfont" \
            "$name" >sound.out 2>sound.err || status=$?
          echo "$status" >sound.status
          status=0
          "$work/bin/nvs2mid" -o piece.flac --soundfont "$soundfont" "$name.piece" \
            >piece-sound.out 2>piece-sound.err || status=$?
          echo "$status" >piece-sound.status
        fi
      fi
    fi
  )
}

runs=0
differ=0
for source in "$@"; do
  for name in p dp; do
    for echo in off on; do
      # The sound is slow to make: once a source is enough, and none for a
      # long one (the piece's sound is of the whole piece).
      sound=off
      [ "$name" = p ] && [ "$echo" = off ] && [ -f "$soundfont" ] &&
        [ "$(stat -c %s "$source")" -le 65536 ] && sound=on
      run_one "$build_a" "$source" "$name" "$echo" "$work/a" "$sound"
      run_one "$build_b" "$source" "$name" "$echo" "$work/b" "$sound"
      runs=$((runs + 1))
      if ! diff -r "$work/a" "$work/b" >"$work/diff"; then
        [ -n "${COMPARE_SHOW:-}" ] && head -n 20 "$work/diff" >&2
        differ=$((differ + 1))
        echo "differs: $source (name $name, echo $echo)" >&2
      fi
    done
  done
done
programs="nuvor"
[ "$with_midi" = 1 ] && programs="nuvor and nvs2mid"
echo "compare: $# sources, $runs runs of $programs on each build, $differ differ"
[ "$differ" -eq 0 ]
