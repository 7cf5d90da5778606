#!/usr/bin/env bash
# The render of a piece to sound, timed side by side with FluidSynth's own
# command on the same MIDI file, SoundFont and rate:
#   nvs2mid -o piece.wav --soundfont SF --rate R piece.NVS
#   fluidsynth -ni -F piece.wav -r R SF piece.mid
# nvs2mid also compiles the piece (twice) and decodes the MIDI track; the
# targets are at most 1.2 times FluidSynth's time and at least 100 times
# real time.
#
#   bench/audio.sh NVS2MID GEN_PIECE SCRATCH [ROUNDS]
set -euo pipefail
nvs2mid=$(realpath "$1")
gen_piece=$(realpath "$2")
scratch=$3
rounds=${4:-5}
rate=44100
notes=2000  # about nine minutes of music
soundfont=${NUVOR_SOUNDFONT:-}
if [ -z "$soundfont" ]; then
  for candidate in /usr/share/sounds/sf2/default-GM.sf2 /usr/share/sounds/sf2/FluidR3_GM.sf2 \
    /usr/share/sounds/sf2/TimGM6mb.sf2; do
    if [ -r "$candidate" ]; then
      soundfont=$candidate
      break
    fi
  done
fi
if [ -z "$soundfont" ] || ! command -v fluidsynth >/dev/null; then
  echo "audio: needs a General MIDI SoundFont and the fluidsynth command (make setup)" >&2
  exit 1
fi

cd "$scratch"
"$gen_piece" "$notes" 2024 audio.NVS >/dev/null
"$nvs2mid" -q --force -o audio.mid audio.NVS
# The piece's playing time, as nvs2mid reports it ("..., 9:06)").
played=$("$nvs2mid" --force -o audio.mid audio.NVS 2>&1 | tr -d '\r' | sed -n 's/.*, \([0-9:]*\))$/\1/p')
seconds=$(echo "$played" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')

# Wall-clock seconds of a run and its peak memory in KiB, best of `rounds`.
time_of() {
  local best="" best_kib="" line
  for _ in $(seq "$rounds"); do
    /usr/bin/time -o time.txt -f "%e %M" "$@" >/dev/null 2>&1
    line=$(tail -1 time.txt)
    local t=${line% *} kib=${line#* }
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$t
      best_kib=$kib
    fi
  done
  echo "$best $best_kib"
}

ours=$(time_of "$nvs2mid" -q --force -o audio.wav --soundfont "$soundfont" --rate "$rate" audio.NVS)
theirs=$(time_of fluidsynth -ni -q -r "$rate" -F audio_fs.wav "$soundfont" audio.mid)
awk -v ours="$ours" -v theirs="$theirs" -v seconds="$seconds" -v sf="$soundfont" \
  -v rate="$rate" -v notes="$notes" 'BEGIN {
  split(ours, o, " "); split(theirs, t, " ");
  printf "piece: %d notes, %d s of music; SoundFont %s, %d Hz, best of the runs\n", notes, seconds, sf, rate;
  printf "%-34s %8s %12s %14s\n", "", "time", "real time", "peak memory";
  printf "%-34s %7.2fs %11.0fx %11d KiB\n", "nvs2mid -o audio.wav", o[1], seconds / o[1], o[2];
  printf "%-34s %7.2fs %11.0fx %11d KiB\n", "fluidsynth -ni -F audio_fs.wav", t[1], seconds / t[1], t[2];
  ratio = o[1] / t[1];
  printf "ratio %.2f (target at most 1.20): %s\n", ratio, (ratio <= 1.2 ? "met" : "MISSED");
  printf "speed %.0f times real time (target at least 100): %s\n", seconds / o[1],
    (seconds / o[1] >= 100 ? "met" : "MISSED");
}'
