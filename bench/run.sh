#!/usr/bin/env bash
# make bench: builds the release nuvor (make release: optimised with a
# profile of training runs) and the benchmark tools, writes the seeded
# pieces, times nuvor against the baseline side by side and nvs2mid beside
# nuvor, runs the in-process benchmark of the compile library, then times
# the render to sound against FluidSynth's own command (bench/audio.sh),
# times the language server over pipes (bench/lsp_bench_main.cpp) and
# measures the playground page in chromium (bench/playground.mjs).
#
#   BENCH_BUILD   build directory of the tools (default build/bench)
#   BENCH_ROUNDS  timed runs of each program on each piece (default 41)
#   BENCH_SEED    seed of the pieces (default 2024)
#   BENCH_SCRATCH where the timed runs read and write (default: a fresh
#                 directory in /dev/shm, removed afterwards)
#   BENCH_EARLIER the earlier commit whose nuvor runs beside this one
#                 (default 464e618, the last before the two parse engines);
#                 its release build is made once, from the commit's own
#                 files and scripts, and kept in build/earlier/COMMIT
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BENCH_BUILD:-build/bench}
rounds=${BENCH_ROUNDS:-41}
seed=${BENCH_SEED:-2024}
jobs=$(nproc)

# The nuvor a user builds, timed as it is.
bash scripts/release.sh build "$jobs" >/dev/null
nuvor=$(pwd)/build/release/nuvor
nvs2mid=$(pwd)/build/release/nvs2mid

# The nuvor of an earlier commit, built as that commit builds its release
# (its own training runs and profile), once: the figures of both then come
# from the same rounds on the same machine.
earlier=${BENCH_EARLIER:-464e618}
earlier_dir=$(pwd)/build/earlier/$earlier
if [ ! -x "$earlier_dir/build/release/nuvor" ]; then
  rm -rf "$earlier_dir"
  mkdir -p "$earlier_dir"
  git archive "$earlier" | tar -x -C "$earlier_dir"
  (cd "$earlier_dir" && bash scripts/release.sh build "$jobs" >/dev/null)
fi
earlier_nuvor=$earlier_dir/build/release/nuvor

# The in-process benchmark's library is optimised with the same profile.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DNUVOR_BENCH=ON -DNUVOR_TESTS=OFF \
  -DNUVOR_PROFILE=use -DNUVOR_PROFILE_DIR="$(pwd)/build/release-profile" >/dev/null
cmake --build "$build" -j "$jobs" --target nuvor_baseline nuvor_gen_piece \
  nuvor_bench_compare nuvor_bench_nvs2mid nuvor_bench_formats nuvor_compile_bench nvs2mid nuvor-lsp \
  nuvor_bench_lsp nuvor_bench_jitter >/dev/null

bin=$(cd "$build" && pwd)
tools="$bin/bench"
pieces="$bin/pieces"
mkdir -p "$pieces"
# Short names in the working directory: nuvor's file names hold at most 19
# characters, and a name that starts with a lower-case d turns on the trace.
declare -A sizes=([p0]=0 [p10k]=10000 [p100k]=100000 [p550k]=550000 [p1m]=1000000)
for name in p0 p10k p100k p550k p1m; do
  "$bin/nuvor_gen_piece" "${sizes[$name]}" "$seed" "$pieces/$name.NVS" >/dev/null
done

# The runs read and write in a scratch directory in memory, so that the
# disk's write-back of earlier listings does not blur the figures.
scratch=${BENCH_SCRATCH:-}
if [ -z "$scratch" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch=$(mktemp -d /dev/shm/nuvor-bench.XXXXXX)
  else
    scratch=$(mktemp -d)
  fi
  trap 'rm -rf "$scratch"' EXIT
fi
mkdir -p "$scratch"
cp "$pieces"/p0.NVS "$pieces"/p10k.NVS "$pieces"/p100k.NVS "$pieces"/p550k.NVS "$pieces"/p1m.NVS \
  "$scratch"/

echo "== nuvor against the baseline ($(nproc) cores, $(uname -r), files in $scratch)"
# p550k is the middle of the range in which time must grow linearly.
"$tools/nuvor_bench_compare" --earlier "$earlier_nuvor" "$earlier" "$nuvor" \
  "$tools/nuvor_baseline" "$scratch" "$rounds" p0 p10k p100k p550k p1m

echo
echo "== nvs2mid beside nuvor (MIDI only, and with the piano roll)"
"$tools/nuvor_bench_nvs2mid" "$nuvor" "$nvs2mid" "$scratch" "$rounds" p10k p100k p1m

echo
echo "== mid2nvs: the MIDI files of the pieces read back into sources (twice a run: parts, then files)"
bash bench/mid2nvs.sh build/release "$scratch" 5 p10k p100k p1m
"$tools/nuvor_bench_jitter" "$(pwd)/build/release/mid2nvs" "$nvs2mid" "$scratch"

echo
echo "== each format of nvs2mid, from a hundred thousand notes to a million"
# The piece of four parts has as many notes in all as the source beside it.
for name in p100k p550k p1m; do
  quarter=$((sizes[$name] / 4))
  : >"$scratch/$name.piece"
  for part in 1 2 3 4; do
    "$bin/nuvor_gen_piece" "$quarter" "$((seed + part))" "$scratch/$name-$part.NVS" >/dev/null
    echo "part $name-$part.NVS" >>"$scratch/$name.piece"
  done
done
"$tools/nuvor_bench_formats" "$nvs2mid" "$scratch" "${BENCH_FORMAT_ROUNDS:-15}" \
  p100k p550k p1m "${sizes[p100k]}" "${sizes[p550k]}" "${sizes[p1m]}"

echo
echo "== voices: a part of two voices against the same music as two parts"
bash bench/voices.sh "$nvs2mid" "$bin/nuvor_gen_piece" "$scratch" "${BENCH_FORMAT_ROUNDS:-15}" \
  "${sizes[p100k]}" "$seed"

echo
echo "== in-process: the compile library on pieces in memory"
"$tools/nuvor_compile_bench" --benchmark_min_time=0.2

echo
echo "== the language server: diagnostics after a change, hover, memory over many changes"
"$tools/nuvor_bench_lsp" "$bin/nuvor-lsp" "$scratch/p10k.NVS" "$scratch/p100k.NVS"

echo
echo "== the piano roll in chromium: seconds to show each picture"
bash bench/roll_in_browser.sh "$bin/nvs2mid" "$bin/nuvor_gen_piece" "$seed"

echo
echo "== audio: nvs2mid's render against FluidSynth's own command"
bash bench/audio.sh build/release/nvs2mid "$bin/nuvor_gen_piece" "$scratch"

echo
echo "== the playground page in chromium (make playground)"
bash scripts/playground.sh build "$jobs" >/dev/null
node bench/playground.mjs build/playground/nuvor-playground.html "$pieces/p10k.NVS" "$pieces/p100k.NVS"
echo "== nvs2mid --live: from a save to the page in chromium, and to the edit's tone"
live_dir=$(mktemp -d)
cp "$pieces"/p10k.NVS "$pieces"/p100k.NVS "$live_dir"/
node bench/live_latency.mjs "$bin/nvs2mid" "$live_dir/p10k.NVS" 20 1000 50 - 150
node bench/live_latency.mjs "$bin/nvs2mid" "$live_dir/p100k.NVS" 20 0 100 200 -
rm -rf "$live_dir"
