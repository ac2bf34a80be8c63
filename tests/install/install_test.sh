#!/usr/bin/env bash
# install_test.sh BUILD_DIR SOURCE_DIR C_COMPILER CXX_COMPILER SANITIZER_FLAGS
# Installs BUILD_DIR into a temporary prefix, checks that every installed library and program
# finds its libraries inside the prefix, then builds examples/host_program.c against the installed
# tree through pkg-config and through the CMake package and runs both against the installed qv_sim.
set -euo pipefail
build=$1 source=$2 cc=$3 cxx=$4 flags=$5
read -r -a flag_list <<< "$flags"
unset LD_LIBRARY_PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
device_api=$(find "$prefix" -name libQuorvanex.so -print -quit)
[ -n "$device_api" ] || fail "libQuorvanex.so not installed"
libdir=$(dirname "$(realpath "$device_api")")
for lib in QVCommbase QVDriver03 QVDriver02 QVDriver01 Quorvanex QuorvanexX QuorvanexCardFormat QuorvanexDrv; do
  [ -f "$libdir/lib$lib.so" ] || fail "lib$lib.so not installed"
done
for program in controlhost Tickbench TickbenchB qv_sim; do
  [ -x "$prefix/bin/$program" ] || fail "$program not installed"
done
[ -f "$prefix/include/quorvanex/deviceapi/quorvanex.h" ] || fail "deviceapi/quorvanex.h not installed"

# Each installed file finds the suite's libraries in the prefix, none in the build tree.
for file in "$libdir"/lib*.so "$prefix"/bin/*; do
  resolved=$(ldd "$file")
  if grep -q "not found" <<< "$resolved"; then fail "$file: $(grep "not found" <<< "$resolved")"; fi
  while read -r name _ path _; do
    [[ $name =~ ^lib(QV|Quorvanex) ]] || continue
    [ "$(realpath "$path")" = "$libdir/$name" ] || fail "$file takes $name from outside the prefix: $path"
  done <<< "$resolved"
done

# Through pkg-config, installed beside qv_sim with a run path relative to itself.
export PKG_CONFIG_PATH=$libdir/pkgconfig
read -r -a pc_cflags <<< "$(pkg-config --cflags quorvanex)"
read -r -a pc_libs <<< "$(pkg-config --libs quorvanex)"
"$cc" "${flag_list[@]}" "${pc_cflags[@]}" -c "$source/examples/host_program.c" -o "$work/host_program.o"
"$cxx" "${flag_list[@]}" "$work/host_program.o" -o "$prefix/bin/host_program" "${pc_libs[@]}" \
  -Wl,-rpath,"\$ORIGIN/$(realpath --relative-to="$prefix/bin" "$libdir")"
"$prefix/bin/host_program" "$prefix/bin/qv_sim" > "$work/pkg-config-run.log" 2>&1 ||
  { cat "$work/pkg-config-run.log"; fail "host program built through pkg-config failed"; }

# Through the CMake package.
cmake -S "$source/tests/install/consumer" -B "$work/consumer" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DHOST_PROGRAM_SOURCE="$source/examples/host_program.c" > "$work/consumer-configure.log" ||
  { cat "$work/consumer-configure.log"; fail "the CMake package was not found"; }
cmake --build "$work/consumer" > "$work/consumer-build.log" || { cat "$work/consumer-build.log"; fail "build failed"; }
"$work/consumer/host_program" "$prefix/bin/qv_sim" > "$work/cmake-run.log" 2>&1 ||
  { cat "$work/cmake-run.log"; fail "host program built through the CMake package failed"; }
echo "install test: both host programs ran against $prefix"
