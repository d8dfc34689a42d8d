#!/usr/bin/env bash
# Installs what the build and the tests need, builds the release preset and
# runs its unit and end-to-end tests, cross-builds the Windows preset and runs
# its tests under Wine beside the release build, runs each fuzzer for a while
# and the benchmark on a small log, then builds the sanitizer preset and runs
# every test again there.
#
# SESRV_FUZZ_SECONDS: how long each fuzzer runs (default 60; 0 skips them).
#
# The first step to fail ends the script with its status, so a broken test
# shows within the first minute, not after the fuzzing; and on success the
# last lines are the debug run's ctest summary.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${SESRV_FUZZ_SECONDS:-60}
if ! [[ $fuzz_seconds =~ ^[0-9]+$ ]]; then
    echo "test.sh: SESRV_FUZZ_SECONDS must be a whole number of seconds, not '$fuzz_seconds'" >&2
    exit 2
fi

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libvterm-dev tmux python3 faketime coreutils groff-base dpkg-dev file lintian clang libclang-rt-14-dev valgrind mawk time libbenchmark-dev clang-format
          g++-mingw-w64-x86-64-posix googletest wine64 e2fsprogs)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Any compiler warning fails the run, in every build below.
export SESRV_WERROR=ON

build_and_test() {
    cmake --preset "$1" -DSESRV_WERROR=ON
    cmake --build --preset "$1"
    ctest --preset "$1"
}

build_and_test release
build_and_test windows

# A short fuzzing run of each target, to keep them working and catch the easy finds.
if ((10#$fuzz_seconds > 0)); then
    bash tools/fuzz.sh "$fuzz_seconds"
fi

# The benchmark on a small log, only to keep it working (it times, never judges).
bash bench/run.sh 8M

build_and_test debug
