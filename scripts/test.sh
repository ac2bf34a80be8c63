#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang, so the
# libFuzzer targets build too) and runs every test: unit and simulator tests, a replay of each
# fuzz target's seed corpus, and each benchmark once, briefly. Then a ThreadSanitizer build runs
# the tests labelled "threads".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=${QV_JOBS:-$(nproc)}  # QV_JOBS limits parallel build and test jobs on a shared machine
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQV_SANITIZE=ON -DQV_FUZZ=ON -DQV_TESTS=ON -DQV_BENCH=ON
cmake --build build/test -j "$jobs"
(cd build/test && ctest --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2)

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQV_TSAN=ON -DQV_TESTS=ON -DQV_BENCH=OFF -DQV_FUZZ=OFF
cmake --build build/tsan -j "$jobs" --target threads_tests  # only what the threads tests run
tsan_supp="$PWD/scripts/tsan.supp"
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$tsan_supp" ctest --output-on-failure -j "$jobs" -L threads --timeout 300 --repeat until-pass:2)

echo "test: all passed"
