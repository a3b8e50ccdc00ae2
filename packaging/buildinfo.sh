#!/bin/sh
# SPDX-License-Identifier: MIT
# The record of the toolchain that made a release, beside its packages:
# which Debian packages went into its bytes, at which exact version, the
# SOURCE_DATE_EPOCH that dated it, and the sha256 of every artefact.
#
#   packaging/buildinfo.sh write <tree>           writes <tree>/build/packages/
#                                                 kelvash-<version>.buildinfo
#   packaging/buildinfo.sh check <buildinfo> [<tree>]
#                                                 whether this machine has each
#                                                 of those packages at that version
#                                                 (dpkg-query), and, with <tree>,
#                                                 whether its artefacts match
#
# A rebuilder installs those versions (docs/packaging.md: from
# snapshot.debian.org), builds the commit and compares with "check".
set -eu

# What goes into the bytes: the compilers, linkers and C libraries of the
# three targets, what packs and dates the packages, and the web build's
# Emscripten with the LLVM, Binaryen, Node.js and esbuild it runs.
toolchain="
gcc-12 g++-12 cpp-12 libgcc-12-dev libstdc++-12-dev libgcc-s1 libstdc++6
libc6 libc6-dev linux-libc-dev binutils binutils-x86-64-linux-gnu libbinutils
g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
gcc-mingw-w64-x86-64-posix-runtime gcc-mingw-w64-base mingw-w64-x86-64-dev
mingw-w64-common binutils-mingw-w64-x86-64
emscripten clang-14 lld-14 llvm-14 binaryen nodejs node-acorn esbuild python3
cmake cmake-data make dpkg dpkg-dev tar gzip zip git base-files
"

# The artefacts, as tests/packaging/rebuild_check.sh compares them.
artefacts() {
    (cd "$1" && find build/packages build-static/packages build-windows/packages build-web/web \
        -maxdepth 1 -type f ! -name '*.map' ! -name '*.sha256' ! -name '*.buildinfo' 2>/dev/null |
        LC_ALL=C sort)
}

write() {
    tree=$(cd "$1" && pwd)
    config=$tree/build/CPackConfig.cmake
    [ -f "$config" ] || { echo "buildinfo: no native build in $tree/build"; exit 1; }
    version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$config")
    epoch=${SOURCE_DATE_EPOCH:-$(sed -n 's/^set(CPACK_KELVASH_SOURCE_DATE_EPOCH "\(.*\)")$/\1/p' "$config")}
    out=$tree/build/packages/kelvash-$version.buildinfo
    {
        echo "Format: 1.0"
        echo "Source: kelvash"
        echo "Version: $version"
        echo "Build-Architecture: $(dpkg --print-architecture)"
        echo "Source-Date-Epoch: $epoch"
        echo "Checksums-Sha256:"
        artefacts "$tree" | while read -r f; do
            echo " $(sha256sum < "$tree/$f" | cut -d' ' -f1) $(wc -c < "$tree/$f") $f"
        done
        echo "Installed-Build-Depends:"
        # shellcheck disable=SC2086
        dpkg-query -W -f '${db:Status-Abbrev} ${Package} (= ${Version})\n' $toolchain 2>/dev/null |
            sed -n 's/^ii  *//p' | LC_ALL=C sort | sed 's/^/ /; $!s/$/,/'
        missing=""
        for p in $toolchain; do
            dpkg-query -W -f '${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii' || missing="$missing $p"
        done
        [ -z "$missing" ] || echo "Not-Installed:$missing"
    } > "$out"
    echo "$out"
}

check() {
    file=$1
    tree=${2:-}
    differ=0
    sed -n '/^Installed-Build-Depends:/,/^[^ ]/s/^ \([^ ]*\) (= \([^)]*\)),*$/\1 \2/p' "$file" > "$file.want"
    [ -s "$file.want" ] || { rm -f "$file.want"; echo "buildinfo: $file lists no package"; exit 1; }
    while read -r package version; do
        have=$(dpkg-query -W -f '${db:Status-Abbrev}${Version}' "$package" 2>/dev/null || true)
        case $have in
        "ii $version") ;;
        ii*) echo "buildinfo: $package is ${have#ii } here, $version in the release"; differ=1 ;;
        *) echo "buildinfo: $package $version is not installed here"; differ=1 ;;
        esac
    done < "$file.want"
    echo "buildinfo: $(wc -l < "$file.want") packages of the toolchain checked against dpkg-query"
    rm -f "$file.want"
    if [ -n "$tree" ]; then
        sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)$/\1  \2/p' "$file" > "$file.sums"
        (cd "$tree" && sha256sum --check --strict --quiet "$file.sums") || differ=1
        echo "buildinfo: $(wc -l < "$file.sums") artefacts checked against $tree"
        rm -f "$file.sums"
    fi
    [ "$differ" = 0 ] || { echo "buildinfo: this is not the release's toolchain or bytes"; exit 1; }
}

case ${1:-} in
write) write "$2" ;;
check) check "$2" "${3:-}" ;;
*) echo "usage: $0 write <tree> | check <buildinfo> [<tree>]"; exit 2 ;;
esac
