#!/usr/bin/env bash
# `make fuzz`: a fuzz campaign of FUZZ_SECONDS seconds (default 1800).
#   FUZZ_JOBS      parallel fuzzing processes (default 1)
#   FUZZ_BUILD_DIR build directory (default build/fuzz)
#   FUZZ_ARGS      further libFuzzer options
# New inputs collect in fuzz/corpus-work/ (not kept in the repo); the seed
# corpus fuzz/corpus/ is read, never written. Findings land in
# $FUZZ_BUILD_DIR/artifacts/. Ends nonzero when the fuzzer found something.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${FUZZ_SECONDS:-1800}"
jobs="${FUZZ_JOBS:-1}"

fuzzer="$(bash "$root/fuzz/build.sh")"
build="$(dirname "$fuzzer")"
work="$root/fuzz/corpus-work"
artifacts="$build/artifacts"
mkdir -p "$work" "$artifacts"

fork=()
if [ "$jobs" -gt 1 ]; then fork=(-fork="$jobs"); fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
echo "fuzz: $seconds s, $jobs job(s), corpus $work, findings in $artifacts"
# shellcheck disable=SC2086
"$fuzzer" "${fork[@]}" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
  -max_len=8192 -dict="$root/fuzz/nvs.dict" -artifact_prefix="$artifacts/" \
  -print_final_stats=1 ${FUZZ_ARGS:-} "$work" "$root/fuzz/corpus"
echo "fuzz: corpus now $(find "$work" -type f | wc -l) files in $work"
