#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whether anyone can rebuild the release bit for bit: every package and the
# site built again from the same commit, in a clone at another path, under
# another umask (077, which leaves the group and the others nothing), locale
# and time zone, on another kind of file system (tmpfs when the first build
# is on a disk, a disk when it is on tmpfs: folders have other sizes there),
# and compared byte for byte with the first build's.
#
#   tests/packaging/rebuild_check.sh place <tree>            prints a folder for
#                                   the clone, on another kind of file system
#   tests/packaging/rebuild_check.sh build <tree> <clone>    the second build,
#                                   into <clone>
#   tests/packaging/rebuild_check.sh compare <tree> <clone>  both builds'
#                                   artefacts compared, each listed with both
#                                   sha256
#
# The second build makes only what is shipped (no test suite), by
# packaging/release.sh: the native, static, Windows and web presets side by
# side, two jobs each, so that it fits beside the first build's own suites.
set -euo pipefail
mode=$1
tree=$(cd "$2" && pwd)
clone=${3:-}

# The artefacts of a tree's builds, relative to it.
artefacts() {
    (cd "$1" && find build/packages build-static/packages build-windows/packages build-web/web \
        -maxdepth 1 -type f ! -name '*.map' | LC_ALL=C sort)
}

# A new folder on tmpfs if <tree> is not on tmpfs, else on a file system
# that is not tmpfs; the first of the candidates that qualifies.
place() {
    local want dir
    if [ "$(stat -f -c %T "$tree")" = tmpfs ]; then want=other; else want=tmpfs; fi
    for dir in /dev/shm /run/user/"$(id -u)" "${TMPDIR:-/tmp}" /var/tmp "$HOME"; do
        [ -d "$dir" ] && [ -w "$dir" ] || continue
        if [ "$(stat -f -c %T "$dir")" = tmpfs ]; then
            [ "$want" = tmpfs ] || continue
        else
            [ "$want" = other ] || continue
        fi
        mktemp -d "$dir/kelvash-rebuild.XXXXXX"
        return 0
    done
    echo "rebuild: no writable folder on another kind of file system than $tree's" >&2
    mktemp -d "${TMPDIR:-/tmp}/kelvash-rebuild.XXXXXX"
}

build() {
    # Another umask, locale and time zone than the first build's. JST-9 is
    # Tokyo's time written out, so that it holds without tzdata.
    if [ "$(umask)" = 0077 ]; then umask 022; else umask 077; fi
    case ${LC_ALL:-} in C.UTF-8) export LC_ALL=C ;; *) export LC_ALL=C.UTF-8 ;; esac
    case ${TZ:-} in JST-9) export TZ=UTC0 ;; *) export TZ=JST-9 ;; esac
    rm -rf "$clone"
    git init -q "$clone"
    git -C "$clone" fetch -q "$tree" HEAD
    git -C "$clone" checkout -q --detach FETCH_HEAD
    cd "$clone"
    # The first build takes the commit's time from git; this one is given it
    # in the environment, as a rebuilder of a release would: both ways must
    # stamp the same bytes.
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
    echo "rebuild: in $clone ($(stat -f -c %T .)), umask $(umask), LC_ALL=$LC_ALL, TZ=$TZ, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"
    # The release's own command, so that every ./check runs it whole.
    KELVASH_RELEASE_JOBS=${KELVASH_RELEASE_JOBS:-2} packaging/release.sh -DKELVASH_TESTS=OFF > release.log ||
        { echo "rebuild: packaging/release.sh failed"; exit 1; }
}

compare() {
    local first second differ=0
    first=$(artefacts "$tree")
    second=$(artefacts "$clone")
    if [ "$first" != "$second" ]; then
        echo "rebuild: the two builds made different files:"
        diff <(echo "$first") <(echo "$second") || true
        differ=1
    fi
    printf '%-64s %-64s %s\n' "first build (sha256)" "second build (sha256)" "artefact"
    while read -r f; do
        [ -f "$clone/$f" ] || continue
        a=$(sha256sum < "$tree/$f" | cut -d' ' -f1)
        b=$(sha256sum < "$clone/$f" | cut -d' ' -f1)
        mark=""
        [ "$a" = "$b" ] || { mark=" DIFFERS"; differ=1; }
        printf '%s %s %s%s\n' "$a" "$b" "$f" "$mark"
    done <<<"$first"
    if [ "$differ" != 0 ]; then
        echo "rebuild: the second build is not identical (diffoscope <first> <second> shows where)"
        exit 1
    fi
    echo "rebuild: every artefact is identical byte for byte"
}

case $mode in
place) place ;;
build) build ;;
compare) compare ;;
*) echo "usage: $0 place <tree> | build|compare <tree> <clone>"; exit 2 ;;
esac
