#!/usr/bin/env bash
# Rebuilds the seed corpus fuzz/corpus/ from readable sources: the pieces in
# fuzz/seeds/, the examples and the test data. Each seed is the source behind
# the three header bytes that fuzz_compile.cpp reads (trace, echo, start-up
# ticks, cross-check). Files in fuzz/corpus/ not named seed-* (reproducers of
# findings) are left alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/fuzz/corpus"
mkdir -p "$out"
rm -f "$out"/seed-*

# write NAME HEADER SOURCE: HEADER is three bytes in printf escapes.
write() {
  { printf '%b' "$2"; cat "$3"; } >"$out/seed-$1"
}

# Every source: plain, and with trace, echo and the cross-check.
sources=()
while IFS= read -r -d '' f; do sources+=("$f"); done < <(
  find "$root/fuzz/seeds" "$root/examples" "$root/tests/data" -type f \
    \( -iname '*.nvs' \) -size -64k -print0 2>/dev/null | sort -z)
for f in "${sources[@]}"; do
  name="$(basename "$(dirname "$f")")-$(basename "$f")"
  write "$name" '\x00\x00\x00' "$f"
  write "$name-checked" '\x0b\x00\x00' "$f"
done

# The hand-written pieces also under unusual start-up ticks, with the check.
for f in "$root"/fuzz/seeds/*.nvs; do
  name="seeds-$(basename "$f")"
  write "$name-dev0" '\x0c\x00\x00' "$f"
  write "$name-dev-5" '\x0c\xfb\xff' "$f"
  write "$name-dev32767" '\x0c\xff\x7f' "$f"
  write "$name-dev1536" '\x0c\x00\x06' "$f"
done
echo "corpus: $(find "$out" -type f | wc -l) files, $(du -sh "$out" | cut -f1)"
