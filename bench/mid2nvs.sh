#!/usr/bin/env bash
# make bench: mid2nvs reading back the MIDI files nvs2mid writes of the
# seeded pieces, against its targets: a million notes in at most a second,
# time growing with the notes, memory that of the file and a bar or so.
#   bench/mid2nvs.sh BUILD_DIR SCRATCH ROUNDS PIECE...   (pieces as NAME.NVS in SCRATCH)
set -euo pipefail
# shellcheck source=bench/timed_rounds.sh
source "$(dirname "$0")/timed_rounds.sh"
build=$1
scratch=$2
rounds=$3
shift 3
mid2nvs=$(cd "$build" && pwd)/mid2nvs
nvs2mid=$(cd "$build" && pwd)/nvs2mid
cd "$scratch"
declare -A seconds
for name in "$@"; do
  "$nvs2mid" -q -w --force -o "$name.mid" "$name.NVS"
  timed_rounds "$rounds" "$mid2nvs" -q --force -o "$name-back.NVS" "$name.mid"
  seconds[$name]=$median
  file_mb=$(awk -v b="$(stat -c %s "$name.mid")" 'BEGIN { printf "%.1f", b / 1048576 }')
  printf 'mid2nvs %-6s %8s MIDI MB  median %6s s  peak %6.1f MB (the file %s MB of it)\n' \
    "$name" "$file_mb" "$median" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$file_mb"
done
last=${!#}
awk -v t="${seconds[$last]}" -v name="$last" 'BEGIN {
  printf "mid2nvs target: a million notes in at most 1.00 s; measured %s: %.2f s (%s)\n",
    name, t, (t <= 1.0 ? "met" : "NOT met") }'
