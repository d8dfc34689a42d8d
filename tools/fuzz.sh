#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each one for
# the given number of seconds (default 60); fails when a target finds a crash.
# Usage: tools/fuzz.sh [seconds] [more libFuzzer options, e.g. -fork=8]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=build/fuzz
targets=(report_path_fuzzer command_line_fuzzer console_fuzzer key_decoder_fuzzer)

cmake --preset fuzz ${SESRV_WERROR:+-DSESRV_WERROR=$SESRV_WERROR}
cmake --build --preset fuzz --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
    # New inputs go to the build tree; the tracked starting corpus is only read.
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    options=(-max_total_time="$seconds" -timeout=10 -artifact_prefix="$artifacts/" -print_final_stats=1)
    [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
    echo "== $target for ${seconds}s"
    code=0
    # A target may have no tracked corpus yet: git keeps no empty folder.
    starting=()
    [ -d "fuzz/corpus/$target" ] && starting=("fuzz/corpus/$target")
    "$build/fuzz/$target" "${options[@]}" "$@" "$corpus" "${starting[@]}" || code=$?
    if [ "$code" -ne 0 ]; then
        echo "FAIL: $target stopped with status $code; a crashing input is kept in $artifacts"
        status=1
    fi
done
exit "$status"
