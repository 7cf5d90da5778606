#!/usr/bin/env bash
# make test: every build the tests need, then every test.
#
#   scripts/test.sh [BUILD [JOBS]]    (BUILD defaults to build)
#
# First the four builds: Debug, the sanitizer build, the profiled release
# (scripts/release.sh) and the fuzz target. After a change to one file each
# of them compiles that file, so they run side by side and the slowest
# alone sets the pace. Then the tests on the Debug and on the sanitizer
# build, the release programs against the Debug ones
# (scripts/release_check.sh) and a short fuzz run (FUZZ_SMOKE_SECONDS, 30
# here). JOBS bounds the jobs of the whole run, not of each step: it is
# split among the steps that run side by side (the release check and the
# fuzz run take one each); with fewer than four the steps take turns.
# The playground page is built first, since nvs2mid carries it, and the
# WebAssembly build is compared with the Debug programs beside the tests
# (playground/differential.sh). Each step's output is shown when it ends;
# any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc)}
logs=$(mktemp -d "${TMPDIR:-/tmp}/nuvor-test.XXXXXX")
trap 'rm -rf "$logs"' EXIT

[ -f "$build/debug/Makefile" ] || cmake -S . -B "$build/debug" -DCMAKE_BUILD_TYPE=Debug >/dev/null
[ -f "$build/asan/Makefile" ] ||
  cmake -S . -B "$build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVOR_SANITIZE=ON >/dev/null

# Runs the named steps, at most `slots` at a time, each with its output in
# a log; shows each log as its step ends and fails if any step failed.
#   side_by_side SLOTS NAME COMMAND [NAME COMMAND]...
side_by_side() {
  local slots=$1
  shift
  local -A names=()
  local pid name failed=0
  finish_one() {
    status=0
    wait -n -p pid || status=$?
    name=${names[$pid]}
    unset "names[$pid]"
    if [ "$status" -eq 0 ]; then
      echo "== $name: done"
      grep -vE 'Leaving directory|did not run|\(Skipped\)|^$' "$logs/$name" | tail -n 2
    else
      echo "== $name: FAILED"
      cat "$logs/$name"
      failed=1
    fi
  }
  while [ $# -gt 0 ]; do
    [ "${#names[@]}" -ge "$slots" ] && finish_one
    bash -c "$2" >"$logs/$1" 2>&1 &
    names[$!]=$1
    shift 2
  done
  while [ "${#names[@]}" -gt 0 ]; do finish_one; done
  return "$failed"
}

# The jobs of step `index` (0 first) of `steps` that share `total` jobs
# side by side, `fixed` of them being taken by steps of one job each: the
# rest shared evenly, the first steps taking what does not divide. With
# fewer jobs than steps the steps take turns, each with every job.
share() {
  local total=$1 steps=$2 index=$3 fixed=${4:-0}
  if [ "$total" -lt "$steps" ]; then
    echo "$total"
    return
  fi
  local shared=$((steps - fixed)) left=$((total - fixed))
  echo $((left / shared + (index < left % shared ? 1 : 0)))
}
[ "$jobs" -ge 1 ] || jobs=1
slots=1
[ "$jobs" -ge 4 ] && slots=4

# The playground page first: nvs2mid carries it when it is there to build in.
echo "== playground"
bash scripts/playground.sh "$build" "$jobs"

side_by_side "$slots" \
  debug "cmake --build '$build/debug' -j $(share "$jobs" 4 0)" \
  asan "cmake --build '$build/asan' -j $(share "$jobs" 4 1)" \
  release "bash scripts/release.sh '$build' $(share "$jobs" 4 2)" \
  fuzz-build "FUZZ_BUILD_JOBS=$(share "$jobs" 4 3) bash fuzz/build.sh"

side_by_side "$slots" \
  debug-tests "cd '$build/debug' && ctest --output-on-failure -j $(share "$jobs" 5 0 3)" \
  asan-tests "cd '$build/asan' && ctest --output-on-failure -j $(share "$jobs" 5 1 3)" \
  release-check "bash scripts/release_check.sh '$build'" \
  fuzz-smoke "FUZZ_SMOKE_SECONDS=${FUZZ_SMOKE_SECONDS:-30} bash fuzz/smoke.sh" \
  playground-differential "bash playground/differential.sh '$build'"
