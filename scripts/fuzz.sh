#!/usr/bin/env bash
# Builds the libFuzzer executable with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/ (the codecs and the image readers only) and runs each of its targets for the given
# number of seconds (default 120), as many at a time as the machine has cores, seeded from the
# real sample files. A crash leaves its input in build-fuzz/findings/ and fails the run. Further
# arguments limit the run to those targets (e.g. `scripts/fuzz.sh 120 dst exp`; the HUS/VIP
# stream decompressor is `hus_decompressor`, the logo image readers `image`;
# `build-fuzz/stitch_fuzz -list_targets` lists them all).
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

CC=clang CXX=clang++ CMAKE_GENERATOR=Ninja cmake -S . -B build-fuzz -DSTITCH_FUZZ=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null
mkdir -p build-fuzz/findings

targets=()
for target in $(build-fuzz/stitch_fuzz -list_targets); do
  if ((${#only[@]})) && [[ ! " ${only[*]} " =~ " $target " ]]; then continue; fi
  targets+=("$target")
done

# One target's run; prints one line, or the end of the log and fails when the fuzzer found one.
fuzz_target() {
  local target="$1" samples max_len format_max_len room limit corpus cut sample started
  samples="$(pwd)/../shared/samples"
  max_len="${FUZZ_MAX_LEN:-4096}"
  # Formats whose fixed header alone passes the cap get room for it and some records.
  declare -A header_room=([inb]=12288 [sew]=12288)
  if [ -n "${FUZZ_RUNS:-}" ]; then limit=(-runs="$FUZZ_RUNS"); else limit=(-max_total_time="$seconds"); fi
  corpus="build-fuzz/corpus/$target"
  format_max_len="$max_len"
  room="${header_room[$target]:-0}"
  ((room > format_max_len)) && format_max_len="$room"
  cut="build-fuzz/seeds/$target"
  mkdir -p "$corpus" "$cut"
  local seeds=() sample_formats=("${target^^}")
  [ "$target" = hus_decompressor ] && sample_formats=(HUS VIP)  # their files hold its streams
  for sample_format in "${sample_formats[@]}"; do
    [ -d "$samples/$sample_format" ] || continue
    seeds+=("$samples/$sample_format")
    for sample in "$samples/$sample_format"/*; do
      head -c "$format_max_len" "$sample" >"$cut/$(basename "$sample")"
    done
  done
  [ -d "fuzz/regressions/$target" ] && seeds+=("fuzz/regressions/$target")
  seeds+=("$cut")
  started=$SECONDS
  build-fuzz/stitch_fuzz -target="$target" "${limit[@]}" -max_len="$format_max_len" \
    -rss_limit_mb=2048 -timeout=10 -artifact_prefix="build-fuzz/findings/$target-" \
    -print_final_stats=1 "$corpus" "${seeds[@]}" 2>"build-fuzz/$target.log" || {
      echo "fuzz target $target found a failure:"; tail -n 40 "build-fuzz/$target.log"; return 1; }
  local executed rate
  executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$target.log" | grep -o '[0-9]*$' || echo "?")
  rate=$(grep -o 'exec/s: [0-9]*' "build-fuzz/$target.log" | tail -n 1 | grep -o '[0-9]*$' || echo "?")
  echo "fuzz $target: $executed executions in $((SECONDS - started))s ($rate/s), no failure"
}
export -f fuzz_target
export seconds

((${#targets[@]})) || { echo "no fuzz target matches: ${only[*]}"; exit 1; }
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'fuzz_target "$1"' _ {}
