#!/usr/bin/env bash
# make bench: a part of two voices on one staff against the same music as two
# parts, written as the MIDI file and the score: the voices are spooled,
# merged in time and put together bar by bar, which may cost what the parts'
# separate writing does not, but memory stays that of one part.
#   bench/voices.sh NVS2MID GEN_PIECE SCRATCH ROUNDS NOTES SEED
set -euo pipefail
# shellcheck source=bench/timed_rounds.sh
source "$(dirname "$0")/timed_rounds.sh"
nvs2mid=$1
gen=$2
scratch=$3
rounds=$4
notes=$5
seed=$6
cd "$scratch"
"$gen" "$notes" "$seed" voice-a.NVS >/dev/null
# The second voice: the first an octave lower, so that it lasts as long and
# shares no note with it.
perl -pe 's/O([1-9])/"O" . ($1 - 1)/ge' voice-a.NVS >voice-b.NVS
printf 'part voice-a.NVS\nvoice voice-b.NVS\n' >voices.piece
printf 'part voice-a.NVS\npart voice-b.NVS\n' >parts.piece
for output in mid musicxml; do
  line=""
  for piece in voices parts; do
    timed_rounds "$rounds" "$nvs2mid" -q --force -o "$piece.$output" "$piece.piece"
    line+=$(printf '  %s median %5s s peak %6.1f MB' "$piece" "$median" \
      "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')")
  done
  printf 'voices %-8s %s notes a voice:%s\n' "$output" "$notes" "$line"
done
