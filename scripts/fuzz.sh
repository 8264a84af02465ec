#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for the given number of
# seconds (default 120), seeded from the real sample files. A crash leaves its input in
# build-fuzz/findings/ and fails the run. Further arguments limit the run to those formats
# (e.g. `scripts/fuzz.sh 120 dst exp`; the HUS/VIP stream decompressor is `hus_decompressor`).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"
shift || true
only=("$@")
samples="$(pwd)/../shared/samples"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DSTITCH_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null
mkdir -p build-fuzz/findings

for target in build-fuzz/fuzz_*; do
  name="$(basename "$target")"
  format="${name#fuzz_}"
  if ((${#only[@]})) && [[ ! " ${only[*]} " =~ " $format " ]]; then continue; fi
  corpus="build-fuzz/corpus/$format"
  mkdir -p "$corpus"
  seeds=()
  sample_formats=("${format^^}")
  [ "$format" = hus_decompressor ] && sample_formats=(HUS VIP)  # their files hold its streams
  for sample_format in "${sample_formats[@]}"; do
    [ -d "$samples/$sample_format" ] && seeds+=("$samples/$sample_format")
  done
  [ -d "fuzz/regressions/$format" ] && seeds+=("fuzz/regressions/$format")
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="build-fuzz/findings/$format-" -print_final_stats=1 \
    "$corpus" "${seeds[@]}" 2>"build-fuzz/$format.log" || {
      echo "fuzz target $name found a failure:"; tail -n 40 "build-fuzz/$format.log"; exit 1; }
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$format.log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz $format: $runs executions in ${seconds}s, no failure"
done
