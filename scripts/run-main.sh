#!/usr/bin/env bash
# Builds the suite and runs the main job: the C host program on the Quorvanex library against
# the simulated devices.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF
cmake --build build/main -j "${QV_JOBS:-$(nproc)}" --target qv_host_program qv_sim_main
build/main/bin/qv_host_program "$@"
