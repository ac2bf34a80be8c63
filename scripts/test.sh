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

# A test that fails gets one rerun (a loaded machine can starve a timed exchange), but none goes
# unseen: every test that passed only on its rerun is named at the end.
reruns=()
run_ctest() {
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure --repeat until-pass:2 "$@") 2>&1 | tee "$dir/ctest-output.log"
  local name
  while read -r name; do reruns+=("$name"); done < <(
    sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) [ .]*(\*\*\*(Failed|Timeout|Exception)|Subprocess aborted\*\*\*Exception).*$/\1/p' "$dir/ctest-output.log" | sort -u)
}

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQV_SANITIZE=ON -DQV_FUZZ=ON -DQV_TESTS=ON -DQV_BENCH=ON -DQV_WERROR=ON
cmake --build build/test -j "$jobs"
run_ctest build/test -j "$jobs" --timeout 300

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQV_TSAN=ON -DQV_TESTS=ON -DQV_BENCH=OFF -DQV_FUZZ=OFF -DQV_WERROR=ON
cmake --build build/tsan -j "$jobs" --target threads_tests  # only what the threads tests run
tsan_supp="$PWD/scripts/tsan.supp"
TSAN_OPTIONS="halt_on_error=1 suppressions=$tsan_supp" run_ctest build/tsan -j "$jobs" -L threads --timeout 300

for name in "${reruns[@]}"; do echo "test: passed only on its rerun: $name"; done
echo "test: all passed"
