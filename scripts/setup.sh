#!/usr/bin/env bash
# Installs what the build, the tests and the tools need beyond a fresh
# machine's compiler, CMake, GoogleTest and Google Benchmark. Safe to run
# again: it installs only what is missing.
set -euo pipefail

packages=(
  cmake g++ make libgtest-dev libbenchmark-dev  # build and tests
  clang libclang-rt-14-dev                      # the fuzzer (libFuzzer)
  midicsv                                       # reads our MIDI files back in the tests
  python3                                       # test helpers and the benchmark generator
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
