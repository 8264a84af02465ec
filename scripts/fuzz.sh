#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for the given number of
# seconds (default 120), seeded from the real sample files. A crash leaves its input in
# build-fuzz/findings/ and fails the run. Further arguments limit the run to those formats
# (e.g. `scripts/fuzz.sh 120 dst exp`; the HUS/VIP stream decompressor is `hus_decompressor`).
#
# Inputs are capped at FUZZ_MAX_LEN bytes (default 4096): a whole sample of 45 kB holds thousands
# of stitches, and a target fed only those manages about a thousand executions a second. Beside the
# whole samples, the run is seeded with their first FUZZ_MAX_LEN bytes (cut into build-fuzz/seeds/),
# which keep each format's header and its first records (INB's and SEW's headers alone pass
# 7 kB: they get 12 kB). With FUZZ_RUNS set, every target runs that many executions instead of
# for a time (a campaign: `FUZZ_RUNS=1000000 scripts/fuzz.sh 0`).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"
shift || true
only=("$@")
samples="$(pwd)/../shared/samples"
max_len="${FUZZ_MAX_LEN:-4096}"
# Formats whose fixed header alone passes the cap get room for it and some records.
declare -A header_room=([inb]=12288 [sew]=12288)
runs="${FUZZ_RUNS:-}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DSTITCH_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null
mkdir -p build-fuzz/findings

if [ -n "$runs" ]; then limit=(-runs="$runs"); else limit=(-max_total_time="$seconds"); fi

for target in build-fuzz/fuzz_*; do
  name="$(basename "$target")"
  format="${name#fuzz_}"
  if ((${#only[@]})) && [[ ! " ${only[*]} " =~ " $format " ]]; then continue; fi
  corpus="build-fuzz/corpus/$format"
  format_max_len="$max_len"
  room="${header_room[$format]:-0}"
  ((room > format_max_len)) && format_max_len="$room"
  cut="build-fuzz/seeds/$format"
  mkdir -p "$corpus" "$cut"
  seeds=()
  sample_formats=("${format^^}")
  [ "$format" = hus_decompressor ] && sample_formats=(HUS VIP)  # their files hold its streams
  for sample_format in "${sample_formats[@]}"; do
    [ -d "$samples/$sample_format" ] || continue
    seeds+=("$samples/$sample_format")
    for sample in "$samples/$sample_format"/*; do
      head -c "$format_max_len" "$sample" >"$cut/$(basename "$sample")"
    done
  done
  [ -d "fuzz/regressions/$format" ] && seeds+=("fuzz/regressions/$format")
  seeds+=("$cut")
  started=$SECONDS
  "$target" "${limit[@]}" -max_len="$format_max_len" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="build-fuzz/findings/$format-" -print_final_stats=1 \
    "$corpus" "${seeds[@]}" 2>"build-fuzz/$format.log" || {
      echo "fuzz target $name found a failure:"; tail -n 40 "build-fuzz/$format.log"; exit 1; }
  executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$format.log" | grep -o '[0-9]*$' || echo "?")
  rate=$(grep -o 'exec/s: [0-9]*' "build-fuzz/$format.log" | tail -n 1 | grep -o '[0-9]*$' || echo "?")
  echo "fuzz $format: $executed executions in $((SECONDS - started))s ($rate/s), no failure"
done
