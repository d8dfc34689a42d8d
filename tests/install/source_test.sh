# The source package that cpack makes: the tracked tree without build/ and the
# Git metadata, and what it unpacks to builds, runs and passes its unit tests
# with the README's commands.
# Run as: bash source_test.sh PATH-TO-SESRV BUILD-DIR PATH-TO-CPACK
source "$(dirname "$0")/../e2e/lib.sh"
BUILD=$(realpath "$2")
CPACK=$3
CMAKE=$(dirname "$CPACK")/cmake
ROOT=$(realpath "$HERE/../..")

if ! "$CPACK" --config "$BUILD/CPackSourceConfig.cmake" -B "$WORK/out" >"$WORK/cpack.out" 2>&1; then
    fail "cpack (source) failed"
    cat "$WORK/cpack.out"
    finish
fi
tarballs=("$WORK"/out/*.tar.gz)
expect_eq "one source package made" 1 "${#tarballs[@]}"
tarball=${tarballs[0]}
version=$(sed -n 's/^project(sesrv VERSION \([^ ]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
expect_eq "source package name" "sesrv-$version-Source.tar.gz" "$(basename "$tarball")"

# Every file under one top directory; none from a build tree or from Git.
listing=$(tar tzf "$tarball" | grep -v '/$' | sort)
top=sesrv-$version-Source
outside=$(grep -v "^$top/" <<<"$listing")
expect_eq "files outside $top/" "" "$outside"
files=$(sed "s|^$top/||" <<<"$listing")
expect_eq "files from build/ or .git" "" "$(grep -E '^(build/|\.git$|\.git/)' <<<"$files")"
# In a Git checkout: exactly the files Git keeps or would keep.
if git -C "$ROOT" rev-parse --show-toplevel >/dev/null 2>&1 &&
   [ "$(realpath "$(git -C "$ROOT" rev-parse --show-toplevel)")" = "$ROOT" ]; then
    kept=$(cd "$ROOT" && git ls-files --cached --others --exclude-standard |
           while read -r f; do [ -e "$f" ] && echo "$f"; done | sort -u)
    expect_eq "source package against the files Git keeps" "$kept" "$files"
fi

# Unpacked, it builds and runs with the README's first command, on a few
# cores to stay quick beside the other tests; then its unit tests pass.
tar xzf "$tarball" -C "$WORK"
tree=$WORK/$top
(cd "$tree" && export CMAKE_BUILD_PARALLEL_LEVEL=4 &&
    "$CMAKE" --preset release && "$CMAKE" --build --preset release &&
    (cd examples && setsid ../build/release/sesrv </dev/null)) >"$WORK/first.out" 2>&1
expect_eq "the README's first command, status" 0 "$?"
grep -q 'PRESS ANY KEY TO CONTINUE SEARCH' "$WORK/first.out" ||
    { fail "the README's first command shows no card"; tail -40 "$WORK/first.out"; }
if [ -x "$tree/build/release/tests/sesrv_tests" ]; then
    "$tree/build/release/tests/sesrv_tests" --gtest_brief=1 >"$WORK/unit.out" 2>&1 ||
        { fail "the unpacked source's unit tests fail"; tail -40 "$WORK/unit.out"; }
fi

with_log ""
cp "$tree/examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
SESRV=$tree/build/release/sesrv run_plain -F 03/01/88 -T 04/01/88 '[ACTIVITY.RPT]'
expect_eq "sample report run status" 0 "$STATUS"
cmp -s "$tree/examples/ACTIVITY.RPT" "$WORK/run/ACTIVITY.RPT" ||
    fail "the unpacked source's program writes another report than examples/ACTIVITY.RPT"

finish
