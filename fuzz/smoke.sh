#!/usr/bin/env bash
# The short fuzz run of `make test`: about FUZZ_SMOKE_SECONDS seconds (60) in
# all, split between the targets, under AddressSanitizer and
# UndefinedBehaviorSanitizer, each on a copy of the seed corpus in a scratch
# directory, so the repo stays as it is. Fails on any crash, sanitizer
# report, failed check, input that runs longer than a second, or memory past
# the limit; the scratch directory with the finding is then kept and named.
# An input that ran past its time limit is run once more, alone, before it
# counts: on a heavily loaded machine an ordinary input can take a second
# once, while an input that is truly slow (more than linear work) takes as
# long again on its own and still fails. The time limits stay as they are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${FUZZ_SMOKE_SECONDS:-60}"

mapfile -t fuzzers < <(bash "$root/fuzz/build.sh")
share=$((seconds / ${#fuzzers[@]}))
if [ "$share" -lt 1 ]; then share=1; fi

source "$root/fuzz/timeouts.sh"

# True when every finding in $3 is a time-out and each input, run again
# alone with the same limit ($2 s) by the fuzzer $1, keeps within it.
only_slow_once() {
  local fuzzer=$1 limit=$2 artifacts=$3 input
  local findings=("$artifacts"/*)
  [ -e "${findings[0]}" ] || return 1
  for input in "${findings[@]}"; do
    case "$(basename "$input")" in
      timeout-*) ;;
      *) return 1 ;;
    esac
    "$fuzzer" -timeout="$limit" -rss_limit_mb=1024 "$input" >"$input.again.log" 2>&1 || return 1
    echo "fuzz smoke: $(basename "$input") ran again alone within $limit s"
  done
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for fuzzer in "${fuzzers[@]}"; do
  name="$(basename "$fuzzer")"
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/nuvor-fuzz-smoke.XXXXXX")"
  mkdir -p "$scratch/corpus" "$scratch/artifacts"
  cp "$root"/fuzz/corpus/* "$scratch/corpus/"
  status=0
  "$fuzzer" -max_total_time="$share" -timeout="$(timeout_of "$name")" -rss_limit_mb=1024 \
    -max_len=8192 \
    -dict="$root/fuzz/nvs.dict" -artifact_prefix="$scratch/artifacts/" -print_final_stats=1 \
    "$scratch/corpus" >"$scratch/log" 2>&1 || status=$?

  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$scratch/artifacts")" ]; then
    if only_slow_once "$fuzzer" "$(timeout_of "$name")" "$scratch/artifacts"; then
      echo "fuzz smoke: $name: an input passed its time limit once and kept it alone; the machine was busy"
      rm -rf "$scratch"
      continue
    fi
    tail -n 60 "$scratch/log"
    echo "fuzz smoke: $name FAILED (status $status); log, corpus and findings in $scratch" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$scratch/log" | tail -n 2 || true
  echo "fuzz smoke: $name passed ($share s)"
  rm -rf "$scratch"
done

# The piece file's reader: a few seconds from the example piece.
piece_seconds="${FUZZ_SMOKE_PIECE_SECONDS:-5}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/nuvor-fuzz-piece.XXXXXX")"
mkdir -p "$scratch/corpus" "$scratch/artifacts"
cp "$root"/examples/*.piece "$scratch/corpus/"
status=0
"$(dirname "$fuzzer")/fuzz_piece_file" -max_total_time="$piece_seconds" -timeout=1 \
  -rss_limit_mb=1024 -max_len=4096 -artifact_prefix="$scratch/artifacts/" \
  "$scratch/corpus" >"$scratch/log" 2>&1 || status=$?
if { [ "$status" -ne 0 ] || [ -n "$(ls -A "$scratch/artifacts")" ]; } &&
  ! only_slow_once "$(dirname "$fuzzer")/fuzz_piece_file" 1 "$scratch/artifacts"; then
  tail -n 60 "$scratch/log"
  echo "fuzz smoke (piece file): FAILED (status $status); log and findings in $scratch" >&2
  exit 1
fi
echo "fuzz smoke (piece file): passed ($piece_seconds s)"
rm -rf "$scratch"

# The MIDI file reader and mid2nvs's converter: a few seconds from MIDI files
# nvs2mid wrote, and one played in.
midi_seconds="${FUZZ_SMOKE_MIDI_SECONDS:-5}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/nuvor-fuzz-midi.XXXXXX")"
mkdir -p "$scratch/corpus" "$scratch/artifacts"
cp "$root"/fuzz/midi-seeds/* "$scratch/corpus/"
status=0
"$(dirname "$fuzzer")/fuzz_midi_import" -max_total_time="$midi_seconds" -timeout=1 \
  -rss_limit_mb=1024 -max_len=65536 -artifact_prefix="$scratch/artifacts/" \
  "$scratch/corpus" >"$scratch/log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$scratch/artifacts")" ]; then
  tail -n 60 "$scratch/log"
  echo "fuzz smoke (MIDI import): FAILED (status $status); log and findings in $scratch" >&2
  exit 1
fi
echo "fuzz smoke (MIDI import): passed ($midi_seconds s)"
# The language server: a few seconds from its framed sessions and edit
# sequences (fuzz/lsp_seeds).
lsp_seconds="${FUZZ_SMOKE_LSP_SECONDS:-6}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/nuvor-fuzz-lsp.XXXXXX")"
mkdir -p "$scratch/corpus" "$scratch/artifacts"
cp "$root"/fuzz/lsp_seeds/* "$scratch/corpus/"
status=0
"$(dirname "$fuzzer")/fuzz_lsp" -max_total_time="$lsp_seconds" -timeout=2 \
  -rss_limit_mb=1024 -max_len=8192 -artifact_prefix="$scratch/artifacts/" \
  "$scratch/corpus" >"$scratch/log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$scratch/artifacts")" ]; then
  tail -n 60 "$scratch/log"
  echo "fuzz smoke (language server): FAILED (status $status); log and findings in $scratch" >&2
  exit 1
fi
echo "fuzz smoke (language server): passed ($lsp_seconds s)"
rm -rf "$scratch"
