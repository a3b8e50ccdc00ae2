#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian source package from the source release, built as a Debian
# developer builds it, offline:
#
#   packaging/debian_source.sh [--source-only] <kelvash-X.Y.Z.tar.gz> <out dir>
#
# The upstream tarball for Debian is the source release less what
# debian/copyright's Files-Excluded names (the browser tests' npm packages
# and debian/ itself),
# packed again reproducibly as kelvash_<version>.orig.tar.gz; then
# dpkg-buildpackage -us -uc builds the source package, the binary package and
# its -dbgsym in <out dir>, with at most four jobs. The last line printed is
# the .changes file. With --source-only, dpkg-source makes the source package
# alone (for a clean root to build: tests/packaging/chroot_build.sh), and the last line
# is the .dsc file.
set -eu
source_only=0
if [ "$1" = --source-only ]; then
    source_only=1
    shift
fi
release=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
out=$2
name=$(basename "$release" .tar.gz)

rm -rf "$out" && mkdir -p "$out/unpack"
out=$(cd "$out" && pwd)
tar xzf "$release" -C "$out/unpack"
src=$out/unpack/$name
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
upstream=${version%-*}
excluded=$(sed -n 's/^Files-Excluded: *//p' "$src/debian/copyright")
cp -R "$src/debian" "$out/debian"
for path in $excluded; do
    rm -rf "${src:?}/$path"
done

# The repacked tarball dated by the commit, sorted, owned by root.
stamp=$(cat "$src/packaging/source-date-epoch")
mv "$src" "$out/kelvash-$upstream"
rmdir "$out/unpack"
orig=$out/kelvash_$upstream.orig.tar.gz
(cd "$out" && LC_ALL=C tar --create --format=gnu --sort=name --owner=root:0 --group=root:0 \
    --mtime="@$stamp" --mode=u=rwX,go=rX "kelvash-$upstream") | gzip -9 -n > "$orig"

# The Debian source: that tarball and the release's own debian/, its first
# changelog entry dated by the release (so never before the upstream commit),
# which also dates the build (dpkg-buildpackage's SOURCE_DATE_EPOCH).
sed -i "0,/^ -- .*>  /s/^\( -- .*>  \).*/\1$(LC_ALL=C date -u -R -d "@$stamp")/" "$out/debian/changelog"
mv "$out/debian" "$out/kelvash-$upstream/debian"
if [ "$source_only" = 1 ]; then
    (cd "$out" && dpkg-source -b "kelvash-$upstream") >&2
    ls "$out"/kelvash_"$version".dsc
    exit 0
fi
cd "$out/kelvash-$upstream"
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
dpkg-buildpackage -us -uc -J"$jobs" >&2
ls "$out"/kelvash_"$version"_*.changes
