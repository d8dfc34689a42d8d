# Installing: `cmake --install` into a scratch prefix, and the Debian package
# that cpack makes of the build tree, unpacked and run on the sample log.
# Run as: bash package_test.sh PATH-TO-SESRV BUILD-DIR PATH-TO-CPACK
source "$(dirname "$0")/../e2e/lib.sh"
BUILD=$(realpath "$2")
CPACK=$3
ROOT=$HERE/../..
PAGE=$ROOT/man/sesrv.1

# Runs PROGRAM on the sample log in report mode; compares with the sample report.
check_sample_report() {
    local what=$1 program=$2
    with_log ""
    cp "$ROOT/examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
    SESRV=$program run_plain -F 03/01/88 -T 04/01/88 '[ACTIVITY.RPT]'
    expect_eq "$what: report run status" 0 "$STATUS"
    cmp -s "$ROOT/examples/ACTIVITY.RPT" "$WORK/run/ACTIVITY.RPT" ||
        fail "$what: the report differs from examples/ACTIVITY.RPT"
}

# ---- cmake --install ----
prefix=$WORK/prefix
if "$(dirname "$CPACK")/cmake" --install "$BUILD" --prefix "$prefix" >"$WORK/install.out" 2>&1; then
    [ -x "$prefix/bin/sesrv" ] || fail "cmake --install: no bin/sesrv"
    cmp -s "$PAGE" "$prefix/share/man/man1/sesrv.1" || fail "cmake --install: share/man/man1/sesrv.1 is not the manual"
    check_sample_report "installed" "$prefix/bin/sesrv"
else
    fail "cmake --install failed"
    cat "$WORK/install.out"
fi

# ---- the Debian package ----
if ! "$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.out" 2>&1; then
    fail "cpack failed"
    cat "$WORK/cpack.out"
    finish
fi
debs=("$WORK"/deb/*.deb)
expect_eq "one package made" 1 "${#debs[@]}"
deb=${debs[0]}

# What it holds: the program and its manual, nothing else.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
expect_eq "package contents" $'./usr/bin/sesrv\n./usr/share/man/man1/sesrv.1' "$files"

field() { dpkg-deb -f "$deb" "$1"; }
expect_eq "package name" sesrv "$(field Package)"
expect_eq "section" utils "$(field Section)"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ -n "$(field Description)" ] || fail "no description"
# The package's version is the one the program's banner names.
banner_version=$(cd "$WORK" && setsid "$SESRV" '?' </dev/null | sed -n 's/^SESRV.EXE Ver \([^ ]*\) .*/\1/p')
expect_eq "package version against the banner" "$banner_version" "$(field Version)"

root=$WORK/root
dpkg-deb -x "$deb" "$root"
cmp -s "$PAGE" "$root/usr/share/man/man1/sesrv.1" || fail "the packaged manual is not man/sesrv.1"
check_sample_report "packaged" "$root/usr/bin/sesrv"

# Every shared library the program loads comes from a package that Depends names.
depends=" $(field Depends | tr ',' ' ') "
[[ $depends == *" libc6 "* ]] || fail "Depends lacks libc6:$depends"
while read -r soname _ path _; do
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null)
    owner=${owner%%:*}
    if [ -z "$owner" ]; then
        fail "no package holds $path"
    elif [[ $depends != *" $owner "* ]]; then
        fail "Depends lacks $owner, which holds $soname:$depends"
    fi
done < <(ldd "$root/usr/bin/sesrv" | grep ' => /')

finish
