# The tar.gz that cpack makes beside the Debian package; sourced after the
# end-to-end helpers, with ROOT the source tree.

# check_archive DIR ARCH PROGRAM: DIR holds sesrv-VERSION-linux-ARCH.tar.gz,
# one folder of that name with the program (the same bytes as PROGRAM, the
# packaged one), the manual page, the README, the licence and the docs as
# tracked, so that every link between them leads to a file in the folder.
check_archive() {
    local dir=$1 arch=$2 program=$3 name version
    version=$(sed -n 's/^project(sesrv VERSION \([^ ]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
    name=sesrv-$version-linux-$arch
    if [ ! -f "$dir/$name.tar.gz" ]; then
        fail "no $name.tar.gz made: $(cd "$dir" && echo *.tar.gz)"
        return
    fi
    expect_eq "tar.gz contents" \
        "$( (printf '%s\n' LICENSE README.md sesrv sesrv.1; cd "$ROOT" && find docs -type f) | sed "s|^|$name/|" | sort)" \
        "$(tar tzf "$dir/$name.tar.gz" | grep -v '/$' | sort)"
    rm -rf "$WORK/archive"
    mkdir "$WORK/archive"
    tar xzf "$dir/$name.tar.gz" -C "$WORK/archive"
    local got=$WORK/archive/$name
    [ -x "$got/sesrv" ] || fail "tar.gz: the program is not executable"
    cmp -s "$program" "$got/sesrv" || fail "tar.gz: the program is not the packaged one"
    cmp -s "$ROOT/man/sesrv.1" "$got/sesrv.1" || fail "tar.gz: sesrv.1 is not man/sesrv.1"
    cmp -s "$ROOT/LICENSE" "$got/LICENSE" || fail "tar.gz: LICENSE is not the tracked one"
    local doc link
    for doc in "$got"/README.md "$got"/docs/*.md; do
        cmp -s "$ROOT/${doc#"$got"/}" "$doc" || fail "tar.gz: ${doc#"$got"/} is not the tracked one"
        # Links within the folder: markdown's "](target)", leaving out web addresses and anchors.
        for link in $(grep -o '](\([^)#:]*\))' "$doc" | sed 's/^](\(.*\))$/\1/'); do
            [ -e "$(dirname "$doc")/$link" ] || fail "tar.gz: ${doc#"$got"/} links to $link, which is not in the folder"
        done
    done
}
