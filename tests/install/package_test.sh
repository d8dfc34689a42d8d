# Installing: `cmake --install` into a scratch prefix, and the Debian package
# that cpack makes of the build tree, checked by lintian, unpacked and run on
# the sample log.
# Run as: bash package_test.sh PATH-TO-SESRV BUILD-DIR PATH-TO-CPACK CONFIG COMPILER-ID
source "$(dirname "$0")/../e2e/lib.sh"
source "$HERE/../install/archive_lib.sh"
BUILD=$(realpath "$2")
CPACK=$3
CONFIG=$4
COMPILER=$5
CMAKE=$(dirname "$CPACK")/cmake
ROOT=$HERE/../..

# What both trees hold, under their prefix, and where each file comes from.
TREE=$'bin/sesrv\nshare/doc/sesrv/changelog.gz\nshare/doc/sesrv/copyright\nshare/man/man1/sesrv.1.gz'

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

# check_documents WHAT PREFIX: the manual and the changelog are the tracked
# texts compressed, the copyright file is the tracked one.
check_documents() {
    local what=$1 prefix=$2
    cmp -s "$ROOT/man/sesrv.1" <(gzip -dc "$prefix/share/man/man1/sesrv.1.gz") ||
        fail "$what: share/man/man1/sesrv.1.gz is not man/sesrv.1"
    cmp -s "$ROOT/packaging/changelog" <(gzip -dc "$prefix/share/doc/sesrv/changelog.gz") ||
        fail "$what: share/doc/sesrv/changelog.gz is not packaging/changelog"
    cmp -s "$ROOT/packaging/copyright" "$prefix/share/doc/sesrv/copyright" ||
        fail "$what: share/doc/sesrv/copyright is not packaging/copyright"
}

# ---- cmake --install ----
prefix=$WORK/prefix
if "$CMAKE" --install "$BUILD" --prefix "$prefix" >"$WORK/install.out" 2>&1; then
    expect_eq "cmake --install: installed files" "$TREE" "$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"
    check_documents "cmake --install" "$prefix"
    check_sample_report "installed" "$prefix/bin/sesrv"
else
    fail "cmake --install failed"
    cat "$WORK/install.out"
fi
"$CMAKE" --install "$BUILD" --prefix "$WORK/stripped" --strip >"$WORK/install.out" 2>&1 ||
    { fail "cmake --install --strip failed"; cat "$WORK/install.out"; }

# ---- the Debian package ----
# cpack with no generator named makes the two packages of a Linux machine with dpkg.
if ! "$CPACK" --config "$BUILD/CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.out" 2>&1; then
    fail "cpack failed"
    cat "$WORK/cpack.out"
    finish
fi
version=$(sed -n 's/^project(sesrv VERSION \([^ ]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
arch=$(dpkg --print-architecture)
expect_eq "what cpack makes" "sesrv-$version-linux-$arch.tar.gz"$'\n'"sesrv_${version}_$arch.deb" \
    "$(find "$WORK/deb" -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort)"
debs=("$WORK"/deb/*.deb)
expect_eq "one package made" 1 "${#debs[@]}"
deb=${debs[0]}

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
expect_eq "package contents" "$(sed 's|^|./usr/|' <<<"$TREE")" "$files"

field() { dpkg-deb -f "$deb" "$1"; }
expect_eq "package name" sesrv "$(field Package)"
expect_eq "section" utils "$(field Section)"
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "maintainer is not 'Name <address>': $maintainer"
[[ $maintainer == *@example.* ]] && fail "maintainer names a placeholder address: $maintainer"
[ -n "$(field Description)" ] || fail "no description"
# The package's version is the one the program's banner names, and the one
# its changelog's latest entry names.
banner_version=$(cd "$WORK" && setsid "$SESRV" '?' </dev/null | sed -n 's/^SESRV.EXE Ver \([^ ]*\) .*/\1/p')
expect_eq "package version against the banner" "$banner_version" "$(field Version)"
expect_eq "package version against --version" "sesrv $(field Version)" \
    "$(cd "$WORK" && setsid "$SESRV" --version </dev/null | head -n 1)"
expect_eq "package architecture" "$(dpkg --print-architecture)" "$(field Architecture)"
expect_eq "changelog version against the package" "$(field Version)" \
    "$(dpkg-parsechangelog -l "$ROOT/packaging/changelog" -S Version)"
expect_eq "changelog signed by the maintainer" "$maintainer" \
    "$(dpkg-parsechangelog -l "$ROOT/packaging/changelog" -S Maintainer)"

root=$WORK/root
dpkg-deb -x "$deb" "$root"
check_documents "package" "$root/usr"
check_sample_report "packaged" "$root/usr/bin/sesrv"
# The tar.gz beside it holds the same program.
if "$CPACK" -G TGZ --config "$BUILD/CPackConfig.cmake" -B "$WORK/tgz" >"$WORK/cpack.out" 2>&1; then
    check_archive "$WORK/tgz" "$(dpkg --print-architecture)" "$root/usr/bin/sesrv"
else
    fail "cpack -G TGZ failed"
    cat "$WORK/cpack.out"
fi
# The stripped install is what the package ships, byte for byte.
cmp -s "$root/usr/bin/sesrv" "$WORK/stripped/bin/sesrv" ||
    fail "cmake --install --strip and the package hold different programs"
sections=$(readelf -S -W "$root/usr/bin/sesrv" | grep -oE ' \.(comment|note|symtab) ' | sort -u | tr -d ' ' | tr '\n' ' ')
expect_eq "sections a package does not ship" "" "$sections"

# Lintian, with its default profile: no error and no warning. Its hardening
# tags and the unneeded sections are only informational there, so they are
# shown (-I) and looked for too; a Release build must have none of them.
if ! command -v lintian >/dev/null; then
    fail "lintian is not installed (tools/test.sh installs it)"
else
    code=0
    lintian -I --pedantic --fail-on error,warning "$deb" >"$WORK/lintian.out" 2>&1 || code=$?
    sed -i '/running with root privileges is not recommended/d' "$WORK/lintian.out"
    [ "$code" -eq 0 ] || { fail "lintian found errors or warnings (status $code)"; cat "$WORK/lintian.out"; }
    unhardened=': (hardening-|binary-has-unneeded-section)'
    # clang 14 with this glibc fortifies memcpy and its kin but not snprintf,
    # which lintian counts against the whole program.
    [ "$COMPILER" = Clang ] && unhardened=': (hardening-no-(bindnow|pie|relro)|binary-has-unneeded-section)'
    if [ "$CONFIG" = Release ] && grep -E "$unhardened" "$WORK/lintian.out"; then
        fail "lintian: the Release program is not hardened and stripped like a Debian package's"
    fi
fi

# What lintian does not look for: the stack protector.
if [ "$CONFIG" = Release ]; then
    nm -D --undefined-only "$root/usr/bin/sesrv" | grep -q ' __stack_chk_fail' ||
        fail "the Release program has no stack protector"
fi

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
