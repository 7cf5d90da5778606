#!/usr/bin/env bash
# Installs the Debian packages a target needs beyond a fresh machine, and
# only those that are missing, so it is safe to run again.
#   scripts/setup.sh build   what the programs and `make demo` need
#   scripts/setup.sh test    that, and what the tests, benchmarks and fuzzer need,
#                            and the browser tests' npm packages (tests/browser)
#   scripts/setup.sh playground  the build's, and what the playground page needs
#                            (emscripten, node and the page's npm packages)
# Package names are the generic ones where Debian has them, so that they
# follow the release's default versions.
set -euo pipefail
target="${1:-test}"

build_packages=(
  cmake g++ make  # the compiler and the build
  pkgconf         # finds the audio libraries for the build
  libfluidsynth-dev libsndfile1-dev  # the synthesiser and the sound file writer
  timgm6mb-soundfont                 # a small General MIDI SoundFont, the default
  nlohmann-json3-dev                 # the language server's JSON
  libcpp-httplib-dev                 # nvs2mid --live: its local web server
)
test_packages=(
  libgtest-dev libbenchmark-dev  # the tests and the benchmarks
  clang libclang-rt-dev          # the fuzzer (libFuzzer)
  libxml2-dev                    # the fuzzer reads the piano roll back
  midicsv                        # reads our MIDI files back in the tests
  python3                        # test helpers
  sox                            # reads our audio files back in the tests
  fluidsynth                     # the synthesiser's own command, timed beside ours
  time                           # the benchmarks' peak memory
  groff-base man-db              # checks and shows the manual pages
  chromium libpng-dev            # the browser tests: screenshots, read back by pixel, pages played
  nodejs npm                     # drive chromium (puppeteer-core, in tests/browser)
  libxml2-utils                  # xmllint: checks our MusicXML against its schema
  lilypond                       # musicxml2ly and lilypond: our MusicXML as engraved scores
  musescore3 musescore3-common xvfb xauth  # MuseScore's demo scores exported to MIDI for mid2nvs
  neovim                         # its built-in LSP client talks to nuvor-lsp in the tests
)
# The playground page: the compiler built for WebAssembly, bundled with
# its editor (playground/package.json) by node.
playground_packages=(
  emscripten   # the WebAssembly build
  nodejs npm   # the page's bundler and editor (esbuild, CodeMirror)
)

case "$target" in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}" "${playground_packages[@]}") ;;
  playground) packages=("${build_packages[@]}" "${playground_packages[@]}") ;;
  *)
    echo "setup: unknown target $target (build, test or playground)" >&2
    exit 2
    ;;
esac

# A package counts as there when it is installed, or for node and npm when
# the command is (a Node.js from elsewhere brings its own npm).
installed() {
  case "$1" in
    nodejs) command -v node >/dev/null && return 0 ;;
    npm) command -v npm >/dev/null && return 0 ;;
  esac
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# The browser tests' packages, exactly as the lock file names them (npm ci
# checks each against the hash recorded there). puppeteer-core drives the
# system's chromium and downloads no browser of its own.
npm_packages() {
  local dir=$1 what=$2
  local stamp="$dir/node_modules/.package-lock.json"
  if [ ! -f "$stamp" ] || [ "$dir/package-lock.json" -nt "$stamp" ]; then
    echo "setup: installing $what"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
if [ "$target" = test ]; then
  npm_packages "$(dirname "$0")/../tests/browser" "the browser tests' npm packages"
fi
# The playground's editor and bundler, pinned by its lock file.
if [ "$target" = test ] || [ "$target" = playground ]; then
  npm_packages "$(dirname "$0")/../playground" "the playground's npm packages"
fi

# The live page's SoundFont player: its bundle is committed (the build needs
# no npm); the tests rebuild it from these packages to check that it is what
# they make.
if [ "$target" = test ]; then
  player_dir="$(dirname "$0")/../src/live/player"
  stamp="$player_dir/node_modules/.package-lock.json"
  if [ ! -f "$stamp" ] || [ "$player_dir/package-lock.json" -nt "$stamp" ]; then
    echo "setup: installing the live page player's npm packages"
    (cd "$player_dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
