# The cross build's packages: the Debian package for the target's
# architecture, which lintian passes and which needs only libc6, and the
# tar.gz beside it; the packaged program makes the sample report.
source "$(dirname "$0")/cross_lib.sh"
source "$E2E/exact_lib.sh"
source "$ROOT/tests/install/archive_lib.sh"
arch=$SESRV_DEBIAN_ARCHITECTURE

if ! "$CPACK" --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.out" 2>&1; then
    fail "cpack failed"
    cat "$WORK/cpack.out"
    finish
fi
deb=$WORK/pkg/sesrv_1.35_$arch.deb
[ -f "$deb" ] || { fail "no sesrv_1.35_$arch.deb made: $(ls "$WORK/pkg")"; finish; }

field() { dpkg-deb -f "$deb" "$1"; }
expect_eq "package architecture" "$arch" "$(field Architecture)"
[[ $(field Depends) =~ ^libc6\ \(\>=\ 2\.[0-9]+\)$ ]] || fail "Depends is not libc6 alone: $(field Depends)"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
expect_eq "package contents" \
    "$(printf './usr/%s\n' bin/sesrv share/doc/sesrv/changelog.gz share/doc/sesrv/copyright share/man/man1/sesrv.1.gz)" \
    "$files"

root=$WORK/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/sesrv

# The machine the program is for, and the libraries it loads: libc and the
# dynamic linker, nothing else.
case $arch in
arm64) machine=AArch64 ;;
armhf) machine=ARM ;;
s390x) machine='IBM S/390' ;;
*) machine=unknown ;;
esac
expect_eq "machine of the program" "$machine" "$(readelf -h "$program" | sed -n 's/^ *Machine: *//p')"
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^ld[-.]' | tr '\n' ' ')
expect_eq "libraries the program loads" "libc.so.6 " "$needed"
# The libc6 of Depends has every symbol version the program asks for.
newest=$(readelf -V -W "$program" | grep -o 'Name: GLIBC_[0-9.]*' | sed 's/.*GLIBC_//' | sort -V | tail -1)
expect_eq "Depends against the program's newest GLIBC_ version" "libc6 (>= $newest)" "$(field Depends)"
sections=$(readelf -S -W "$program" | grep -oE ' \.(comment|note|symtab) ' | sort -u | tr -d ' ' | tr '\n' ' ')
expect_eq "sections a package does not ship" "" "$sections"

# Lintian with its default profile: no error and no warning, and a program
# hardened and stripped like a Debian package's.
code=0
lintian -I --pedantic --fail-on error,warning "$deb" >"$WORK/lintian.out" 2>&1 || code=$?
sed -i '/running with root privileges is not recommended/d' "$WORK/lintian.out"
[ "$code" -eq 0 ] || { fail "lintian found errors or warnings (status $code)"; cat "$WORK/lintian.out"; }
grep -E ': (hardening-|binary-has-unneeded-section)' "$WORK/lintian.out" &&
    fail "lintian: the program is not hardened and stripped like a Debian package's"

# The packaged program, under the emulator.
with_log ""
cp "$ROOT/examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
emulated "$program" "$WORK/packaged"
SESRV=$WORK/packaged
run_exact -F 03/01/88 -T 04/01/88 '[ACTIVITY.RPT]'
expect_eq "packaged: report run status" 0 "$STATUS"
expect_bytes "packaged: the sample report" "$ROOT/examples/ACTIVITY.RPT" "$WORK/run/ACTIVITY.RPT"

check_archive "$WORK/pkg" "$arch" "$program"

finish
