#!/usr/bin/env bash
# Converts every shared sample into every writable format with two builds of the backend and
# reports every output whose bytes differ; JEF's date field (bytes 8-21) is left out of the
# comparison, as it holds the time of writing.
#   scripts/compare_outputs.sh BEFORE_EXE AFTER_EXE
set -euo pipefail
before="$1"
after="$2"
samples="$(cd "$(dirname "$0")/.." && pwd)/../shared/samples"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
formats="DST,EXP,GCODE,JEF,PEC,PES,PNG,SVG,U01,VP3,XXX"

find "$samples" -type f ! -name '*.md' | sort >"$work/list.txt"
for side in before after; do
  exe="$before"; [ "$side" = after ] && exe="$after"
  mkdir -p "$work/$side"
  "$exe" --action convert_batch --files_list "$work/list.txt" --output_dir "$work/$side" \
    --target_formats "$formats" >"$work/$side.log"
done
differ=0
# The result lines name the output folders, which differ between the two runs.
if ! diff -q <(sed "s#$work/before#OUT#g" "$work/before.log") \
             <(sed "s#$work/after#OUT#g" "$work/after.log") >/dev/null; then
  echo "the progress and result lines differ"; differ=1
fi

compared=0
for file in "$work/before"/*; do
  name="$(basename "$file")"
  other="$work/after/$name"
  compared=$((compared + 1))
  if [ ! -f "$other" ]; then echo "only before: $name"; differ=1; continue; fi
  if [[ "$name" == *.jef ]]; then
    cmp -s <(head -c 8 "$file"; tail -c +23 "$file") <(head -c 8 "$other"; tail -c +23 "$other") ||
      { echo "differs: $name"; differ=1; }
  else
    cmp -s "$file" "$other" || { echo "differs: $name"; differ=1; }
  fi
done
for file in "$work/after"/*; do
  [ -f "$work/before/$(basename "$file")" ] || { echo "only after: $(basename "$file")"; differ=1; }
done
echo "$compared outputs compared"
[ "$differ" = 0 ] && echo "all identical"
exit "$differ"
