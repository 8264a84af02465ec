#!/usr/bin/env bash
# Runs every test of an already built tree, then a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

ctest --test-dir build --output-on-failure -j "$(nproc)"

# Short fuzz runs: the readers with AddressSanitizer and UndefinedBehaviorSanitizer.
scripts/fuzz.sh 5
