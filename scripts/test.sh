#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole program,
# then the engine alone without Qt (-DKELVORA_BUILD_GUI=OFF, with the Python module, second build
# folder), then a short run of each fuzz target on its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/check_boundaries.sh
bash scripts/deps.sh
bash scripts/check_format.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-nogui -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_GUI=OFF -DKELVORA_BUILD_BENCH=OFF \
      -DKELVORA_BUILD_PYTHON=ON
cmake --build build-nogui -j"$jobs"
(cd build-nogui && ctest --output-on-failure -j"$jobs")

bash scripts/fuzz.sh "${KELVORA_FUZZ_SECONDS:-3}"
