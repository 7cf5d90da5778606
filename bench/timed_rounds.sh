# shellcheck shell=bash
# Sourced by the bench scripts: runs a command ROUNDS times under
# /usr/bin/time and sets `median` (seconds of wall time, the median run)
# and `peak` (the largest resident memory of any run, KiB). The command's
# messages are dropped; time.txt in the working directory is overwritten.
#   timed_rounds ROUNDS COMMAND [ARG ...]
timed_rounds() {
  local rounds=$1 out kb
  shift
  local times=()
  peak=0
  for _ in $(seq "$rounds"); do
    /usr/bin/time -o time.txt -f "%e %M" "$@" 2>/dev/null
    out=$(tail -n 1 time.txt)
    times+=("${out% *}")
    kb=${out#* }
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  # shellcheck disable=SC2034  # read by the scripts that source this
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")
}
