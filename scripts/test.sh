#!/usr/bin/env bash
# Runs every test of an already built tree, then a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

ctest_log=$(mktemp)
trap 'rm -f "$ctest_log"' EXIT
ctest --test-dir build --output-on-failure -j "$(nproc)" | tee "$ctest_log"

# Short fuzz runs: the readers with AddressSanitizer and UndefinedBehaviorSanitizer.
scripts/fuzz.sh 5

# The test count once more as the last line, after the fuzz output.
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$ctest_log" | tail -n 1)
failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+)/\1/' <<<"$summary")
total=$(sed -E 's/.* tests failed out of ([0-9]+)/\1/' <<<"$summary")
echo "$((total - failed)) passed, $failed failed"
