#!/usr/bin/env bash
# Installs what the build and the tests need, then builds the release and the
# sanitizer presets and runs every test in each.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev tmux faketime coreutils groff-base dpkg-dev file lintian clang libclang-rt-14-dev valgrind mawk time libbenchmark-dev)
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

# A short fuzzing run of each target first, to keep them working and catch the
# easy finds; the test runs come last so their summary closes the output.
bash tools/fuzz.sh 60

# The benchmark on a small log, only to keep it working (it times, never judges).
bash bench/run.sh 8M

for preset in release debug; do
    cmake --preset "$preset" -DSESRV_WERROR=ON
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
