#!/usr/bin/env bash
# Installs the Debian packages a target needs beyond a fresh machine, and
# only those that are missing, so it is safe to run again.
#   scripts/setup.sh build   what the programs and `make demo` need
#   scripts/setup.sh test    that, and what the tests, benchmarks and fuzzer need
# Package names are the generic ones where Debian has them, so that they
# follow the release's default versions.
set -euo pipefail
target="${1:-test}"

build_packages=(
  cmake g++ make  # the compiler and the build
)
test_packages=(
  libgtest-dev libbenchmark-dev  # the tests and the benchmarks
  clang libclang-rt-dev          # the fuzzer (libFuzzer)
  libxml2-dev                    # the fuzzer reads the piano roll back
  midicsv                        # reads our MIDI files back in the tests
  python3                        # test helpers
  groff-base man-db              # checks and shows the manual pages
)

case "$target" in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "setup: unknown target $target (build or test)" >&2
    exit 2
    ;;
esac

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
