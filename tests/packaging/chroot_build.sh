#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian source package built as a Debian build daemon builds it: in a
# clean Debian 12 root (debootstrap's buildd variant) holding only
# build-essential and what apt-get build-dep installs from debian/control,
# by a user who is not root, without network; then lintian --pedantic on the
# .changes and the autopkgtest in another clean root of its own (the chroot
# runner).
#
#   tests/packaging/chroot_build.sh base             makes the cached root only
#   tests/packaging/chroot_build.sh build <kelvash-X.tar.gz> <out dir>
#
# Needs root (debootstrap, chroot) and Debian's mirror. The root is made once
# and kept as a tarball, KELVASH_CHROOT_BASE (by default
# /tmp/kelvash-bookworm-buildd.tar); remove it to make it afresh. The package
# lists are not kept in it: each build reads them anew, so it builds against
# the archive of the day, as a build daemon does. KELVASH_CHROOT_JOBS (2)
# bounds the build's jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
base=${KELVASH_CHROOT_BASE:-/tmp/kelvash-bookworm-buildd.tar}
jobs=${KELVASH_CHROOT_JOBS:-2}
suite=bookworm

[ "$(id -u)" = 0 ] || { echo "chroot: needs root (debootstrap and chroot)"; exit 1; }

# The mirror this machine's apt uses, and its sources list for the root.
mirror() {
    local uri
    uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
    [ -n "$uri" ] || uri=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
    [ -n "$uri" ] || { echo "chroot: no Debian mirror in the apt sources" >&2; return 1; }
    echo "$uri"
}

make_base() {
    [ -s "$base" ] && return 0
    command -v debootstrap >/dev/null || { echo "chroot: debootstrap is not installed"; exit 1; }
    local tmp
    tmp=$(mktemp -d "${base}.XXXXXX")
    echo "chroot: making the $suite buildd root, kept in $base"
    debootstrap --variant=buildd "$suite" "$tmp/root" "$(mirror)" > "$tmp/log" 2>&1 ||
        { tail -n 20 "$tmp/log"; rm -rf --one-file-system "$tmp"; exit 1; }
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        cp /etc/apt/sources.list.d/debian.sources "$tmp/root/etc/apt/sources.list.d/"
        rm -f "$tmp/root/etc/apt/sources.list"
    fi
    # Lean: no package lists, no downloaded packages, no documentation that
    # a build never reads.
    rm -rf "$tmp/root/var/lib/apt/lists/"* "$tmp/root/var/cache/apt/"*.bin \
        "$tmp/root/var/cache/apt/archives/"*.deb
    printf 'path-exclude /usr/share/doc/*\npath-include /usr/share/doc/*/copyright\npath-exclude /usr/share/man/*\npath-exclude /usr/share/locale/*\n' \
        > "$tmp/root/etc/dpkg/dpkg.cfg.d/01-lean"
    printf 'APT::Install-Recommends "false";\nAcquire::Languages "none";\n' \
        > "$tmp/root/etc/apt/apt.conf.d/01-lean"
    tar -C "$tmp/root" -cf "$tmp/base.tar" .
    mv "$tmp/base.tar" "$base"
    rm -rf --one-file-system "$tmp"
}

# A fresh root unpacked from the base, with /proc and /dev/pts mounted; the
# mounts are undone by the caller's cleanup.
mounts=()
fresh_root() {  # <dir>
    mkdir -p "$1"
    tar -C "$1" -xf "$base"
    cp /etc/resolv.conf "$1/etc/resolv.conf" 2>/dev/null || true
    mount -t proc proc "$1/proc" && mounts+=("$1/proc")
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$1/dev/pts" && mounts+=("$1/dev/pts")
    mount -t tmpfs tmpfs "$1/dev/shm" && mounts+=("$1/dev/shm")
}
undo_mounts() {
    local m
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || true; done
    mounts=()
}

inroot() {  # <root> <command>: a login-free shell in the root, with a clean environment
    local root=$1
    shift
    chroot "$root" /usr/bin/env -i HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin sh -ec "$*" < /dev/null
}

work=""
build() {  # <source release> <out dir>
    local release out root dsc status=0
    release=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    out=$2
    make_base
    rm -rf "$out" && mkdir -p "$out"
    out=$(cd "$out" && pwd)
    work=$(mktemp -d "${TMPDIR:-/tmp}/kelvash-chroot.XXXXXX")
    trap 'undo_mounts; [ -z "$work" ] || rm -rf --one-file-system "$work"' EXIT
    trap 'exit 1' INT TERM

    # The Debian source package, made on this machine: dpkg-source needs
    # nothing of the build's.
    dsc=$("$here/../../packaging/debian_source.sh" --source-only "$release" "$work/source" 2>"$out/source.log" | tail -n 1)
    echo "chroot: source package $(basename "$dsc")"

    root=$work/root
    fresh_root "$root"
    mkdir "$root/build"
    cp "$(dirname "$dsc")"/kelvash_* "$root/build/"
    echo "chroot: apt-get build-dep in a clean $suite root"
    inroot "$root" "apt-get update -q && apt-get dist-upgrade -y -q && apt-get build-dep -y -q /build/$(basename "$dsc")" \
        > "$out/build-dep.log" 2>&1 || { tail -n 30 "$out/build-dep.log"; exit 1; }
    inroot "$root" "useradd --create-home builder && chown -R builder: /build"
    # As sbuild builds: no network, and a home that does not exist, so that
    # a build that downloads or writes to the home fails.
    echo "chroot: dpkg-buildpackage as a user, without network"
    unshare --net -- chroot "$root" /usr/bin/env -i LC_ALL=C.UTF-8 PATH=/usr/bin:/bin \
        su builder -s /bin/sh -c "cd /build && export HOME=/nonexistent LC_ALL=C.UTF-8 \
        DEB_BUILD_OPTIONS=parallel=$jobs && dpkg-source -x $(basename "$dsc") src && cd src && \
        dpkg-buildpackage -us -uc" < /dev/null > "$out/build.log" 2>&1 || status=$?
    cp "$root"/build/kelvash_*.* "$root"/build/kelvash-dbgsym_*.deb "$out/" 2>/dev/null || true
    if [ "$status" != 0 ]; then
        tail -n 60 "$out/build.log"
        echo "chroot: dpkg-buildpackage failed in the clean root (log: $out/build.log)"
        exit 1
    fi
    grep -m 1 -E '^[0-9]+% tests passed' "$out/build.log" | sed 's/^/chroot: build-time suite: /'
    undo_mounts
    rm -rf --one-file-system "$root"

    local changes
    changes=$(ls "$out"/kelvash_*_amd64.changes)
    "$here/package_check.sh" changes "$changes"

    # The autopkgtest in a root of its own, which gets only the package and
    # the test's own Depends.
    root=$work/test-root
    fresh_root "$root"
    inroot "$root" "apt-get update -q" > "$out/autopkgtest.log" 2>&1
    status=0
    autopkgtest "$changes" -- chroot "$root" >> "$out/autopkgtest.log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        tail -n 60 "$out/autopkgtest.log"
        echo "chroot: the autopkgtest failed (status $status; log: $out/autopkgtest.log)"
        exit 1
    fi
    grep -m 1 -E '^[0-9]+% tests passed' "$out/autopkgtest.log"
    sed -n '/@@@@ summary$/,$p' "$out/autopkgtest.log" | grep -E '^[^ ]+ +(PASS|FAIL|SKIP)'
    echo "chroot: built, checked and tested in a clean $suite root: $(basename "$changes")"
}

case ${1:-} in
base) make_base ;;
build) build "$2" "$3" ;;
*) echo "usage: $0 base | build <kelvash-X.tar.gz> <out dir>"; exit 2 ;;
esac
