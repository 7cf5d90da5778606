#!/usr/bin/env bash
# make test: every build the tests need, then every test.
#
#   scripts/test.sh [BUILD [JOBS]]    (BUILD defaults to build)
#
# First the four builds side by side: Debug, the sanitizer build, the
# profiled release (scripts/release.sh) and the fuzz target. After a change
# to one file each of them compiles that file, so the slowest alone sets the
# pace. Then, side by side again: the tests on the Debug and on the
# sanitizer build, the release programs against the Debug ones
# (scripts/release_check.sh), a short fuzz run (FUZZ_SMOKE_SECONDS, 30
# here) and the WebAssembly build against the Debug programs
# (playground/differential.sh). The playground page is built before all
# of them, since nvs2mid carries it. Each step's output is shown when it ends; any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc)}
logs=$(mktemp -d "${TMPDIR:-/tmp}/nuvor-test.XXXXXX")
trap 'rm -rf "$logs"' EXIT

[ -f "$build/debug/Makefile" ] || cmake -S . -B "$build/debug" -DCMAKE_BUILD_TYPE=Debug >/dev/null
[ -f "$build/asan/Makefile" ] ||
  cmake -S . -B "$build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVOR_SANITIZE=ON >/dev/null

# Runs the named steps side by side, each with its output in a log; shows
# each log as its step ends and fails if any step failed.
side_by_side() {
  local -A pids=()
  local name failed=0
  while [ $# -gt 0 ]; do
    name=$1
    shift
    bash -c "$1" >"$logs/$name" 2>&1 &
    pids[$name]=$!
    shift
  done
  for name in "${!pids[@]}"; do
    if wait "${pids[$name]}"; then
      echo "== $name: done"
      grep -vE 'Leaving directory|did not run|\(Skipped\)|^$' "$logs/$name" | tail -n 2
    else
      echo "== $name: FAILED"
      cat "$logs/$name"
      failed=1
    fi
  done
  return "$failed"
}

# The playground page first: nvs2mid carries it when it is there to build in.
echo "== playground"
bash scripts/playground.sh "$build" "$jobs"

side_by_side \
  debug "cmake --build '$build/debug' -j $jobs" \
  asan "cmake --build '$build/asan' -j $jobs" \
  release "bash scripts/release.sh '$build' $jobs" \
  fuzz-build "FUZZ_BUILD_JOBS=$jobs bash fuzz/build.sh"

side_by_side \
  debug-tests "cd '$build/debug' && ctest --output-on-failure -j $jobs" \
  asan-tests "cd '$build/asan' && ctest --output-on-failure -j $jobs" \
  release-check "bash scripts/release_check.sh '$build'" \
  fuzz-smoke "FUZZ_SMOKE_SECONDS=${FUZZ_SMOKE_SECONDS:-30} bash fuzz/smoke.sh" \
  playground-differential "bash playground/differential.sh '$build'"
