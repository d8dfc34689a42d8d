#!/usr/bin/env bash
# Installs what the build and the tests need, builds the release preset and
# runs its unit and end-to-end tests, then the sanitizer (debug) preset and
# every test again there; cross-builds the Windows preset and runs its tests
# under Wine beside the release build, then the arm64, armhf and s390x
# presets and their tests under qemu-user; last it runs each fuzzer for a
# while and the benchmark on a small log.
#
# SESRV_FUZZ_SECONDS: how long each fuzzer runs (default 60; 0 skips them).
#
# The first step to fail ends the script with its status, so a broken test
# shows within the first minutes, not after the fuzzing. Each step says how
# long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${SESRV_FUZZ_SECONDS:-60}
if ! [[ $fuzz_seconds =~ ^[0-9]+$ ]]; then
    echo "test.sh: SESRV_FUZZ_SECONDS must be a whole number of seconds, not '$fuzz_seconds'" >&2
    exit 2
fi

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libvterm-dev tmux python3 faketime coreutils groff-base dpkg-dev file lintian clang libclang-rt-14-dev valgrind mawk time libbenchmark-dev clang-format
          g++-mingw-w64-x86-64-posix googletest wine64 e2fsprogs
          g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu
          libc6-dev-arm64-cross libc6-dev-armhf-cross libc6-dev-s390x-cross qemu-user libc-bin util-linux
          xvfb xterm x11-apps screen)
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
# The tests that need another locale set it themselves; all others expect a
# UTF-8 one, as a terminal of today has, whatever this shell was started with.
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE

# step NAME COMMAND...: runs the command and says how long it took.
step() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    echo "test.sh: $name took $((SECONDS - start)) s"
}

build_and_test() {
    cmake --preset "$1" -DSESRV_WERROR=ON
    cmake --build --preset "$1"
    ctest --preset "$1"
}

step release build_and_test release
step debug build_and_test debug
step windows build_and_test windows
# The cross builds' reports are compared with the release build's.
for arch in arm64 armhf s390x; do
    step "$arch" build_and_test "$arch"
done

# A short fuzzing run of each target, to keep them working and catch the easy finds.
if ((10#$fuzz_seconds > 0)); then
    step fuzzing bash tools/fuzz.sh "$fuzz_seconds"
fi

# The benchmark on a small log, only to keep it working (it times, never judges).
step benchmark bash bench/run.sh 8M
