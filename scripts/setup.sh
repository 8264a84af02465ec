#!/usr/bin/env bash
# Installs the Debian packages the backend needs (only those missing), then configures and
# builds the backend and the example maker into build/. Safe to run again. The tests, the
# benchmarks and the fuzz executable are built by scripts/test.sh, which installs what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

# HarfBuzz cuts the subsets of the font that sheets in other scripts embed (WenQuanYi Micro Hei).
install_missing build-essential cmake ninja-build pkg-config libhpdf-dev libqpdf-dev libjpeg62-turbo-dev \
  libpng-dev libgif-dev libstb-dev nlohmann-json3-dev libharfbuzz-dev fonts-wqy-microhei

# Ninja starts a layer's compiles while the layer below still links (make waits for it).
# A tree configured before keeps the generator it was made with.
CMAKE_GENERATOR=Ninja cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target stitchworks make_examples
