#!/usr/bin/env bash
# Sourced by fuzz/run.sh and fuzz/smoke.sh.

# Seconds one input may take. The writers' target compiles up to four
# copies of its input into six writers and then reads the picture back, all
# of it instrumented: a chord of a few hundred notes repeated by a rhythm
# list takes it past a second (nvs2mid writes the same piece in 17 ms), so
# it has 5 s; the compile's targets keep 1 s, the watch for input that
# takes more than linear time.
timeout_of() {
  case "$1" in
    fuzz_writers) echo 5 ;;
    *) echo 1 ;;
  esac
}
