#!/usr/bin/env bash
# Fails when a file of the program includes a header from a layer above its
# own, or from another room of its own layer. The layers, lowest first:
#
#   0 common                 bounded texts, the file seam, the end of the run
#   1 activitylog, console   the log reader and decoder; the 80x25 model
#   2 platform/*             each platform's back end (reads the model)
#   3 settings               command line, usage screen
#   4 screen, report         the two presentations
#   5 run                    entry, record loop, end of run
#
# A unit test (*_test.cpp) is held to the same rule as the room it tests, and
# may include the fakes of tests/fakes/ besides.
set -euo pipefail
cd "$(dirname "$0")/.."

layer_of() {
    case $1 in
    common/*) echo 0 ;;
    activitylog/* | console/*) echo 1 ;;
    platform/*) echo 2 ;;
    settings/*) echo 3 ;;
    screen/* | report/*) echo 4 ;;
    run/*) echo 5 ;;
    *) echo unknown ;;
    esac
}

room_of() {
    case $1 in
    platform/*) echo "${1%/*}" ;;
    *) echo "${1%%/*}" ;;
    esac
}

status=0
while IFS= read -r file; do
    own=${file#src/}
    own_layer=$(layer_of "$own")
    own_room=$(room_of "$own")
    if [ "$own_layer" = unknown ]; then
        echo "layers: $file is in no layer (add its directory to tools/check_layers.sh)"
        status=1
        continue
    fi
    while IFS= read -r header; do
        # A bare name is a header beside the file: its own room.
        [[ $header == */* ]] || continue
        [[ $own == *_test.cpp && $header == fakes/* ]] && continue
        layer=$(layer_of "$header")
        room=$(room_of "$header")
        if [ "$layer" = unknown ] || [ "$layer" -gt "$own_layer" ] ||
            { [ "$layer" -eq "$own_layer" ] && [ "$room" != "$own_room" ]; }; then
            echo "layers: $file (layer $own_layer) includes $header (layer $layer)"
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

[ "$status" -eq 0 ] && echo "layers: every include goes to the file's own room or a lower layer"
exit "$status"
