#!/usr/bin/env bash
# Builds the suite and runs the main job: a host session against the simulated device.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF
cmake --build build/main -j "$(nproc)" --target qv_host_session
build/main/bin/qv_host_session "$@"
