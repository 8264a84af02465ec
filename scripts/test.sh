#!/usr/bin/env bash
# Installs what the tests need (only what is missing), builds the tests and benchmarks into the
# tree that scripts/setup.sh configured, runs every test, then a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

# GoogleTest; poppler's tools and qpdf read the PDFs back; clang and its runtime fuzz.
install_missing ninja-build libgtest-dev poppler-utils qpdf clang libclang-rt-14-dev

CMAKE_GENERATOR=Ninja cmake -S . -B build -DSTITCH_TESTS=ON -DSTITCH_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)"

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
