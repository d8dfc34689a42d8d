# Helpers for the tests of a Linux cross build under qemu-user, each run by
# CTest as
#   bash test.sh PATH-TO-SESRV PATH-TO-X86-64-SESRV BUILD-DIR PATH-TO-CPACK
# with the emulator's command in SESRV_EMULATOR, the target's byte order
# (BIG_ENDIAN or LITTLE_ENDIAN) in SESRV_BYTE_ORDER and its Debian name in
# SESRV_DEBIAN_ARCHITECTURE. Sourced first; it sources the end-to-end
# helpers with SESRV set to the cross-built program under the emulator.
CROSS_EXE=$(realpath "$1")
NATIVE_SESRV=$(realpath "$2" 2>/dev/null || echo "$2")
BUILD=$(realpath "$3")
CPACK=$4

# CTest's SKIP_RETURN_CODE.
skip() {
    echo "SKIPPED: $*"
    exit 77
}

[ -n "${SESRV_EMULATOR:-}" ] || skip "no emulator named in SESRV_EMULATOR"
[ -x "$NATIVE_SESRV" ] ||
    skip "no x86-64 build at $NATIVE_SESRV to compare with (cmake --build --preset release)"

source "$(dirname "$0")/../e2e/lib.sh" "$CROSS_EXE"
E2E=$HERE/../e2e
ROOT=$HERE/../..

# An emulated system has no compiled locales of its own: the C library
# looks for them in the target's directory, finds none, and falls back on
# the host's, which a big-endian machine cannot read. So every run, of
# either build, is in C.UTF-8, made here for the target's byte order.
case ${SESRV_BYTE_ORDER:-} in
BIG_ENDIAN) order=--big-endian ;;
*) order=--little-endian ;;
esac
mkdir -p "$WORK/locale"
localedef -i C -f UTF-8 "$order" "$WORK/locale/C.UTF-8" >"$WORK/localedef.out" 2>&1 ||
    { fail "localedef cannot make C.UTF-8 (libc-bin)"; cat "$WORK/localedef.out"; finish; }
export LC_ALL=C.UTF-8

# emulated PROGRAM COMMAND: COMMAND runs the cross-built PROGRAM under the
# emulator, for the helpers that run $SESRV.
emulated() {
    printf '#!/usr/bin/env bash\nLOCPATH="%s" exec %s "%s" "$@"\n' "$WORK/locale" "$SESRV_EMULATOR" "$1" > "$2"
    chmod +x "$2"
}
emulated "$CROSS_EXE" "$WORK/sesrv-emulated"
CROSS_SESRV=$WORK/sesrv-emulated
SESRV=$CROSS_SESRV

# Which build the helpers run next.
use_cross() { SESRV=$CROSS_SESRV; }
use_native() { SESRV=$NATIVE_SESRV; }

# same_run WHAT LOG-FILE WORDS...: both builds run on the log and must
# leave the same, byte for byte (runs_alike); the cross build's run is left
# in $WORK/cross.
same_run() {
    local what=$1
    shift
    runs_alike native cross "$what: the $SESRV_DEBIAN_ARCHITECTURE build differs from the x86-64 build" "$@"
}
