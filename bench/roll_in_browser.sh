#!/usr/bin/env bash
# The piano roll of long pieces in chromium: writes the rolls of generated
# pieces of about ten minutes, an hour and five hours and times how long
# chromium takes to show each picture (bench/roll_times.mjs), and the page
# that plays each piece: figures to read, and the target that the page of
# five hours appears within 2 s.
#
#   bench/roll_in_browser.sh NVS2MID GEN_PIECE [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
nvs2mid=$1
gen_piece=$2
seed=${3:-2024}

if ! command -v chromium >/dev/null && [ -z "${CHROMIUM:-}" ]; then
  echo "chromium is not installed: no browser figures (make setup installs it)"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Notes per piece: the generated music plays about 220 notes a minute.
declare -A notes=([10min]=2100 [1hour]=12800 [5hours]=63500)
for name in 10min 1hour 5hours; do
  "$gen_piece" "${notes[$name]}" "$seed" "$scratch/$name.NVS" >/dev/null
  # "wrote x.mid (1.9 kB, 32 bars, 0:48)": the playing time is the last figure.
  played=$("$nvs2mid" "$scratch/$name.NVS" -o "$scratch/$name.mid" -o "$scratch/$name.svg" 2>&1 |
    tr -d '\r' | sed -n 's/^wrote .*\.mid (.*, \([0-9:]*\))$/\1/p')
  pictures=("$scratch/$name.svg")
  for ((i = 2; ; ++i)); do
    [ -f "$scratch/$name-$i.svg" ] || break
    pictures+=("$scratch/$name-$i.svg")
  done
  node bench/roll_times.mjs "$name $played" "${pictures[@]}"
  # The page that plays the piece holds the whole roll in one picture and
  # marks its text when it opens. It is timed without the sound file nvs2mid
  # would render beside it (hours of music for the longest piece): a
  # SoundFont that is not there leaves the page silent.
  NUVOR_SOUNDFONT=/nonexistent "$nvs2mid" -q "$scratch/$name.NVS" -o "$scratch/$name.html"
  if [ "$name" = 5hours ]; then
    node bench/roll_times.mjs --within 2 "$name page" "$scratch/$name.html"
  else
    node bench/roll_times.mjs "$name page" "$scratch/$name.html"
  fi
done
