#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every release artefact from one command, in the source tree: the four
# builds that are shipped (native, static, Windows, and the playground with
# Debian's Emscripten), side by side, then their packages by cpack, the
# source release (from a git checkout) and the buildinfo. The static .tar.gz and the Windows .zip
# carry the playground's offline copy, so they are packed once the web build
# is done. Each packages folder is cleared first: what it holds afterwards is
# this run's.
#
#   packaging/release.sh [-DNAME=VALUE...]
#
# The options go to every preset's configure (tests/packaging/rebuild_check.sh turns
# the tests off with -DKELVASH_TESTS=OFF); KELVASH_RELEASE_JOBS (default 2)
# is each build's jobs. Each build's log is build/release-<preset>.log. Prints
# the artefacts' paths, relative to the tree, when every one is made.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KELVASH_RELEASE_JOBS:-2}
mkdir -p build

pids=()
for preset in default static windows web; do
    (cmake --preset "$preset" "$@" && cmake --build --preset "$preset" --parallel "$jobs") \
        > "build/release-$preset.log" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
if [ "$status" != 0 ]; then
    echo "release: a build failed; the end of each log:" >&2
    tail -n 30 build/release-*.log >&2
    exit 1
fi

for dir in build build-static build-windows; do
    rm -rf "$dir/packages"
    cpack --config "$dir/CPackConfig.cmake" -B "$dir/packages" > "build/release-cpack-${dir#build-}.log" 2>&1 ||
        { cat "build/release-cpack-${dir#build-}.log" >&2; exit 1; }
done
# The source release is what git archive gives; an unpacked source release
# is that already.
if [ -e .git ]; then
    cmake --build build --target source_package > build/release-source.log 2>&1 ||
        { cat build/release-source.log >&2; exit 1; }
fi
packaging/buildinfo.sh write . > /dev/null
find build/packages build-static/packages build-windows/packages build-web/web \
    -maxdepth 1 -type f ! -name '*.map' | LC_ALL=C sort
