#!/usr/bin/env bash
# `make fuzz`: a fuzz campaign of FUZZ_SECONDS seconds (default 1800) over
# every target at once, side by side: the compiler's and the writers' on the
# seed corpus, the piece file reader's on the example pieces.
#   FUZZ_JOBS      parallel fuzzing processes per target (default 1)
#   FUZZ_BUILD_DIR build directory (default build/fuzz)
#   FUZZ_ARGS      further libFuzzer options
# New inputs collect in fuzz/corpus-work/<target>/ (not kept in the repo);
# the seed corpus fuzz/corpus/ is read, never written. Findings and each
# target's log land in $FUZZ_BUILD_DIR/artifacts/<target>/. Ends nonzero when
# a fuzzer found something.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${FUZZ_SECONDS:-1800}"
jobs="${FUZZ_JOBS:-1}"

source "$root/fuzz/timeouts.sh"

mapfile -t fuzzers < <(bash "$root/fuzz/build.sh")
fork=()
if [ "$jobs" -gt 1 ]; then fork=(-fork="$jobs"); fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
pids=()
for fuzzer in "${fuzzers[@]}"; do
  name="$(basename "$fuzzer")"
  work="$root/fuzz/corpus-work/$name"
  artifacts="$(dirname "$fuzzer")/artifacts/$name"
  mkdir -p "$work" "$artifacts"
  echo "fuzz: $name, $seconds s, $jobs job(s), corpus $work, findings and log in $artifacts"
  # shellcheck disable=SC2086
  "$fuzzer" "${fork[@]}" -max_total_time="$seconds" -timeout="$(timeout_of "$name")" \
    -rss_limit_mb=2048 \
    -max_len=8192 -dict="$root/fuzz/nvs.dict" -artifact_prefix="$artifacts/" \
    -print_final_stats=1 ${FUZZ_ARGS:-} "$work" "$root/fuzz/corpus" >"$artifacts/log" 2>&1 &
  pids+=($!)
done
# The piece file's reader, from the example pieces.
piece_fuzzer="$(dirname "${fuzzers[0]}")/fuzz_piece_file"
if [ -x "$piece_fuzzer" ]; then
  work="$root/fuzz/corpus-work/fuzz_piece_file"
  artifacts="$(dirname "$piece_fuzzer")/artifacts/fuzz_piece_file"
  mkdir -p "$work" "$artifacts"
  cp -n "$root"/examples/*.piece "$work/" 2>/dev/null || true
  echo "fuzz: fuzz_piece_file, $seconds s, corpus $work, findings and log in $artifacts"
  # shellcheck disable=SC2086
  "$piece_fuzzer" "${fork[@]}" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
    -max_len=4096 -artifact_prefix="$artifacts/" -print_final_stats=1 ${FUZZ_ARGS:-} \
    "$work" >"$artifacts/log" 2>&1 &
  pids+=($!)
  fuzzers+=("$piece_fuzzer")
fi
# The MIDI file reader and mid2nvs's converter, from fuzz/midi-seeds.
midi_fuzzer="$(dirname "${fuzzers[0]}")/fuzz_midi_import"
if [ -x "$midi_fuzzer" ]; then
  work="$root/fuzz/corpus-work/fuzz_midi_import"
  artifacts="$(dirname "$midi_fuzzer")/artifacts/fuzz_midi_import"
  mkdir -p "$work" "$artifacts"
  cp -n "$root"/fuzz/midi-seeds/* "$work/" 2>/dev/null || true
  echo "fuzz: fuzz_midi_import, $seconds s, corpus $work, findings and log in $artifacts"
  # shellcheck disable=SC2086
  "$midi_fuzzer" "${fork[@]}" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$artifacts/" -print_final_stats=1 ${FUZZ_ARGS:-} \
    "$work" >"$artifacts/log" 2>&1 &
  pids+=($!)
  fuzzers+=("$midi_fuzzer")
fi
# The language server, from its framed sessions and edit sequences.
lsp_fuzzer="$(dirname "${fuzzers[0]}")/fuzz_lsp"
if [ -x "$lsp_fuzzer" ]; then
  work="$root/fuzz/corpus-work/fuzz_lsp"
  artifacts="$(dirname "$lsp_fuzzer")/artifacts/fuzz_lsp"
  mkdir -p "$work" "$artifacts"
  cp -n "$root"/fuzz/lsp_seeds/* "$work/" 2>/dev/null || true
  echo "fuzz: fuzz_lsp, $seconds s, corpus $work, findings and log in $artifacts"
  # shellcheck disable=SC2086
  "$lsp_fuzzer" "${fork[@]}" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 \
    -max_len=8192 -artifact_prefix="$artifacts/" -print_final_stats=1 ${FUZZ_ARGS:-} \
    "$work" >"$artifacts/log" 2>&1 &
  pids+=($!)
  fuzzers+=("$lsp_fuzzer")
fi
status=0
for i in "${!pids[@]}"; do
  name="$(basename "${fuzzers[$i]}")"
  if wait "${pids[$i]}"; then
    echo "fuzz: $name done"
  else
    status=1
    echo "fuzz: $name FOUND something; see $(dirname "${fuzzers[$i]}")/artifacts/$name" >&2
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*(DONE|cov)' \
    "$(dirname "${fuzzers[$i]}")/artifacts/$name/log" | tail -n 2 || true
done
exit "$status"
