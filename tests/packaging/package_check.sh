#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the packages as a user or a distribution meets them.
#
#   tests/packaging/package_check.sh deb <file.deb>     lintian: no error, no
#                                   warning; hardening-check on both programs
#   tests/packaging/package_check.sh zip <file.zip>     what a Windows user
#                                   unpacks, run under Wine; the .exe resources
#   tests/packaging/package_check.sh tgz <file.tar.gz>  a static build that
#                                   runs anywhere
#   tests/packaging/package_check.sh src <file.tar.gz>  the source release
#   tests/packaging/package_check.sh changes <file.changes>
#                                   the Debian source package's build:
#                                   lintian --pedantic, no error and
#                                   no warning; hardening; -dbgsym
#
# Each package must have its checksum beside it (<package>.sha256).
set -eu
kind=$1
package=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $package: $*"; exit 1; }
statement='printcal([12+3]);'

[ -f "$package" ] || fail "does not exist"

# The lessons of the source's examples/lessons/, each in lessons/ beside
# example/ (in "$1"), the same text (CR LF or not), and a lesson that the
# kelvash-check "$2"... can use.
lessons=$(cd "$(dirname "$0")/../../examples/lessons" && pwd)
checker_page=$(cd "$(dirname "$0")/../../docs" && pwd)/checker.md
# Wine started again when its loader fails before the program runs.
wine_start=$(cd "$(dirname "$0")/../windows" && pwd)/wine_start.sh
check_lessons() {
    dir=$1
    shift
    found=0
    for lesson in "$lessons"/*.md; do
        name=$(basename "$lesson")
        found=1
        [ -f "$dir/$name" ] || fail "lacks lessons/$name"
        tr -d '\r' < "$dir/$name" | cmp -s - "$lesson" || fail "lessons/$name is not examples/lessons/$name"
        [ "$#" = 0 ] && continue
        said=$(cd "$dir/.." && "$@" --lesson="lessons/$name" < /dev/null 2>&1) ||
            fail "lessons/$name cannot be used: $said"
        case $said in
        *"a lesson of "*) ;;
        *) fail "lessons/$name: $said" ;;
        esac
    done
    [ "$found" = 1 ] || fail "no lesson in examples/lessons/ to look for"
}

if [ "$kind" = changes ]; then
    # Errors and warnings fail; the informational and pedantic tags, which
    # here all wait for the project to have a home, are shown.
    status=0
    report=$(lintian --pedantic --fail-on error,warning "$package" 2>&1) || status=$?
    report=$(echo "$report" | grep -v 'running with root privileges' || true)
    [ "$status" = 0 ] || fail "lintian reports:
$report"
    [ -z "$report" ] || echo "$report"
    dir=$(dirname "$package")
    version=$(sed -n 's/^Version: //p' "$package")
    deb=$dir/kelvash_${version}_amd64.deb
    [ -f "$dir/kelvash-dbgsym_${version}_amd64.deb" ] || fail "has no kelvash-dbgsym package"
    dpkg-deb -x "$deb" "$scratch/root"
    check_lessons "$scratch/root/usr/share/doc/kelvash/examples/lessons"
    for f in kelvash kelvash-debug kelvash-check; do
        status=0
        report=$(hardening-check --nocfprotection "$scratch/root/usr/bin/$f" 2>&1) || status=$?
        [ "$status" = 0 ] || fail "hardening-check on usr/bin/$f reports:
$report"
        # The writer's copies of run-time lengths are checked whatever the
        # build type (the distribution's is None).
        readelf -sW --dyn-syms "$scratch/root/usr/bin/$f" | grep -q '__memcpy_chk' ||
            fail "usr/bin/$f calls no checked memcpy: the output writer is not fortified"
    done
    echo "package check passed: $(basename "$package")"
    exit 0
fi
[ -f "$package.sha256" ] || fail "has no $(basename "$package").sha256 beside it"
(cd "$(dirname "$package")" && sha256sum --check --status --strict "$package.sha256") ||
    fail "does not match $(basename "$package").sha256"
grep -q "  $(basename "$package")\$" "$package.sha256" ||
    fail "$(basename "$package").sha256 names another file"

# A Linux program carries no .comment section (the compilers' identification).
no_comment() {
    if readelf -SW "$1" | grep -q ' \.comment '; then
        fail "$2 has a .comment section"
    fi
}

# The examples beside the programs: the first one, examples/tf.txt, at the
# top, the others in example/<name>/; each a statement without a final line
# feed that the program accepts. "$@" runs the program.
check_examples() {
    top=$1
    shift
    [ "$(cat "$top/tf.txt")" = "$statement" ] && [ "$(wc -c < "$top/tf.txt")" = 17 ] ||
        fail "tf.txt at the top is not $statement"
    found=0
    for example in "$top"/example/*/tf.txt; do
        [ -f "$example" ] || continue
        found=1
        name=${example#"$top"/}
        [ "$(tail -c 1 "$example" | od -An -c | tr -d ' ')" != '\n' ] ||
            fail "$name ends with a line feed"
        [ "$(wc -c < "$example")" -le 99 ] || fail "$name is longer than 99 characters"
        last=$(cd "$(dirname "$example")" && "$@" < /dev/null 2>&1 | tr -d '\r' | tail -n 1)
        case $last in
        "results: "*) ;;
        *) fail "$name is not accepted: '$last'" ;;
        esac
    done
    [ "$found" = 1 ] || fail "has no example/<name>/tf.txt"
}

# The playground's offline copy at the top: one page that loads no file of
# its own, with the interpreter inside it.
check_playground() {
    page=$1/kelvash-playground.html
    [ -f "$page" ] || fail "lacks kelvash-playground.html (build the web preset before the package)"
    head -c 15 "$page" | grep -qx '<!doctype html>' || fail "kelvash-playground.html is not a page"
    grep -q 'data:application/octet-stream;base64,' "$page" ||
        fail "kelvash-playground.html does not hold the interpreter"
    if grep -Eq '<(script|link)[^>]* (src|href)="[^d]' "$page"; then
        fail "kelvash-playground.html loads a file beside it"
    fi
}

# The runtime licences of a static link: the README names the licence file
# of each library, and every one it names is there.
check_licences() {
    dir=$1
    shift
    [ -f "$dir/README.txt" ] || fail "lacks the runtime licences' README.txt"
    named=$(sed -n 's/^ *licence: *\([^ ]*\).*/\1/p' "$dir/README.txt" | tr -d '\r')
    [ -n "$named" ] || fail "its runtime licence README names no licence"
    long=$(tr -d '\r' < "$dir/README.txt" | awk 'length > 79 { print NR ": " $0 }')
    [ -z "$long" ] || fail "its runtime licence README has lines over 79 characters: $long"
    for f in $named; do
        [ -s "$dir/$f" ] || fail "lacks the runtime licence $f"
    done
    for library in "$@"; do
        grep -q "^$library " "$dir/README.txt" || fail "does not carry the licence of $library"
        grep -q "apt-get source $library=" "$dir/README.txt" ||
            fail "does not say where the source of $library is"
    done
}

# Every address and link in a package is real: none is a placeholder.
no_placeholder() {
    found=$(grep -rlIE 'example\.(org|com|net)' "$1" || true)
    [ -z "$found" ] || fail "names a placeholder address in: $found"
}

# Every entry of an archive dated alike (by the commit, or SOURCE_DATE_EPOCH)
# and of a mode that no umask made: folders 0755, files 0644 or 0755.
same_entries() {
    cmake -E tar tvf "$package" > "$scratch/entries"
    dates=$(awk '{ print $6, $7, $8 }' "$scratch/entries" | sort -u)
    [ "$(echo "$dates" | wc -l)" = 1 ] || fail "its entries have different dates: $dates"
    odd=$(awk '$1 != "drwxr-xr-x" && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x"' "$scratch/entries")
    [ -z "$odd" ] || fail "has entries of other modes: $odd"
}

# A package of kelvash's programs points to kelvash's source by the name of
# the source release published beside it.
names_source() {
    version=$(basename "$package" | sed -n 's/^kelvash[-_]\([0-9][0-9.]*\)[-_].*/\1/p')
    grep -q "kelvash-$version\.tar\.gz" "$1" || fail "$2 does not name kelvash-$version.tar.gz"
}

case $kind in
deb)
    # Errors and warnings fail; the informational tags do not.
    status=0
    report=$(lintian --fail-on error,warning "$package" 2>&1) || status=$?
    report=$(echo "$report" | grep -v 'running with root privileges' || true)
    [ "$status" = 0 ] || fail "lintian reports:
$report"
    [ -z "$report" ] || echo "$report"
    # Folders that every user can read, whatever the builder's umask, and an
    # Installed-Size that no file system changes: each file's KiB rounded
    # up and one for each folder, as dpkg-gencontrol counts.
    odd=$(dpkg-deb -c "$package" | awk '/^d/ && $1 != "drwxr-xr-x"')
    [ -z "$odd" ] || fail "has folders of another mode than 0755: $odd"
    dpkg-deb -x "$package" "$scratch/root"
    kib=$(find "$scratch/root" -mindepth 1 \( -type d -printf 'folder\n' \) -o -printf '%s\n' |
        awk '{ k += ($1 == "folder") ? 1 : int(($1 + 1023) / 1024) } END { print k }')
    size=$(dpkg-deb -f "$package" Installed-Size)
    [ "$size" = "$kib" ] || fail "says Installed-Size: $size, but its files and folders make $kib KiB"
    names_source "$scratch/root/usr/share/doc/kelvash/copyright" usr/share/doc/kelvash/copyright
    # The editor files where Debian's Vim and Neovim read them.
    for f in plugin ftdetect syntax; do
        for dir in usr/share/vim/vimfiles usr/share/nvim/site; do
            [ -f "$scratch/root/$dir/$f/kelvash.vim" ] || fail "lacks $dir/$f/kelvash.vim"
        done
    done
    # What a distribution's hardening check finds in the installed programs.
    # The control-flow line is left out: Debian 12's crti.o carries no x86
    # control-flow property, so the linked programs cannot have one even
    # though every object of kelvash is built with -fcf-protection.
    for f in kelvash kelvash-debug kelvash-check; do
        program=$scratch/root/usr/bin/$f
        no_comment "$program" "usr/bin/$f"
        status=0
        report=$(hardening-check --nocfprotection "$program" 2>&1) || status=$?
        [ "$status" = 0 ] || fail "hardening-check on usr/bin/$f reports:
$report"
    done
    # The package carries no playground: the class report links to none, and
    # says what gives the links.
    printf 'printcal(1)' > "$scratch/rejected.txt"
    status=0
    "$scratch/root/usr/bin/kelvash-check" --format=html "$scratch/rejected.txt" > "$scratch/report.html" ||
        status=$?
    [ "$status" = 1 ] || fail "usr/bin/kelvash-check --format=html of a rejected file ended with $status"
    grep -q '<a ' "$scratch/report.html" && fail "the HTML report links to a playground the package does not carry"
    grep -q '<p id="no-playground">Links to the playground need <code>--playground=URL</code>' "$scratch/report.html" ||
        fail "the HTML report does not say that links to the playground need --playground"
    ;;
zip)
    cd "$scratch" && cmake -E tar xf "$package"
    top=$scratch/$(ls "$scratch")
    version=$(basename "$package" | sed -n 's/^kelvash-\([0-9][0-9.]*\)-.*/\1/p')
    [ -n "$version" ] || fail "its name has no version"
    for f in kelvash.exe kelvash-debug.exe kelvash-check.exe README.txt LICENSE.txt tf.txt licences/README.txt \
        editors/vim/plugin/kelvash.vim editors/vim/ftdetect/kelvash.vim editors/vim/syntax/kelvash.vim; do
        [ -f "$top/$f" ] || fail "lacks $f"
    done
    for f in kelvash kelvash-debug kelvash-check; do
        exe=$top/$f.exe
        x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug' && fail "$f.exe is not stripped"
        [ -z "$(x86_64-w64-mingw32-nm "$exe" 2>/dev/null)" ] || fail "$f.exe has symbols"
        # No time of its making (the same source gives the same bytes), and
        # the oldest Windows that README.txt names, 7, in its header.
        TZ=UTC0 x86_64-w64-mingw32-objdump -p "$exe" > "$scratch/$f.header"
        grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970$' "$scratch/$f.header" ||
            fail "$f.exe carries a time stamp: $(grep '^Time/Date' "$scratch/$f.header")"
        grep -q '^MajorSubsystemVersion[[:space:]]*6$' "$scratch/$f.header" &&
            grep -q '^MinorSubsystemVersion[[:space:]]*1$' "$scratch/$f.header" ||
            fail "$f.exe does not name Windows 7 (6.1) as its oldest"
        grep -q 'Windows 7 or later' "$top/README.txt" || fail "README.txt does not name Windows 7"
        # The resources, read back from the .exe as resource script; its
        # manifest declares each Windows from 7 on (7, 8, 8.1, 10 and 11).
        x86_64-w64-mingw32-windres -i "$exe" -O rc > "$scratch/$f.rc" 2>&1 ||
            fail "$f.exe has no resources: $(cat "$scratch/$f.rc")"
        numbers="$(echo "$version" | sed 's/\./, /g'), 0"
        for want in \
            "^ FILEVERSION $numbers\$" \
            "^ PRODUCTVERSION $numbers\$" \
            "VALUE \"FileVersion\", \"$version\"" \
            "VALUE \"ProductVersion\", \"$version\"" \
            'VALUE "ProductName", "kelvash"' \
            "VALUE \"FileDescription\", \"$f, ..*\"" \
            'VALUE "LegalCopyright", "Copyright [0-9]' \
            "VALUE \"OriginalFilename\", \"$f.exe\"" \
            "VALUE \"InternalName\", \"$f\"" \
            '^1 24 /\* RT_MANIFEST \*/' \
            'requestedExecutionLevel level=""asInvoker""' \
            'supportedOS Id=""{35138b9a-5d96-4fbd-8e2d-a2440225f93a}""' \
            'supportedOS Id=""{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}""' \
            'supportedOS Id=""{1f676c76-80e1-4239-95bb-83d0f6d0da78}""' \
            'supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""' \
            "assemblyIdentity type=\"\"win32\"\" name=\"\"kelvash.$f\"\" version=\"\"$version.0\"\""; do
            grep -q "$want" "$scratch/$f.rc" || fail "$f.exe: its resources lack /$want/"
        done
    done
    for f in "$top"/README.txt "$top"/LICENSE.txt "$top"/licences/*.txt "$top"/lessons/*.md; do
        # Every line feed comes after a carriage return.
        lf=$(tr -cd '\n' < "$f" | wc -c)
        crlf=$(grep -c "$(printf '\r')\$" "$f" || true)
        [ "$lf" -gt 0 ] && [ "$lf" = "$crlf" ] || fail "${f#"$top"/} does not have CRLF line ends"
    done
    [ -z "$(find "$top" -name '*.1' -o -name '*.1.gz')" ] || fail "holds a manual page"
    check_playground "$top"
    check_licences "$top/licences" mingw-w64
    same_entries
    names_source "$top/README.txt" README.txt
    no_placeholder "$top"
    # The first run as a new user meets it, output redirected: in the
    # unpacked folder, on the tf.txt beside the program.
    command -v wine >/dev/null || fail "cannot be run: wine is not installed"
    export WINEDEBUG=-all
    status=0
    (cd "$top" && sh "$wine_start" wine kelvash.exe < /dev/null > "$scratch/run.out" 2>&1) || status=$?
    last=$(tr -d '\r' < "$scratch/run.out" | tail -n 1)
    [ "$status" = 0 ] && [ "$last" = "results: 15" ] ||
        fail "kelvash.exe in the unpacked folder ended with status $status and '$last'"
    check_examples "$top" env NO_COLOR=1 sh "$wine_start" wine "$top/kelvash.exe"
    # The checker over every example folder in one run, by Windows paths.
    set --
    for example in "$top"/example/*/; do
        set -- "$@" "example\\$(basename "$example")"
    done
    (cd "$top" && sh "$wine_start" wine kelvash-check.exe tf.txt "$@" < /dev/null > "$scratch/check.out" 2>&1) ||
        fail "kelvash-check.exe on the examples: $(cat "$scratch/check.out")"
    check_lessons "$top/lessons" sh "$wine_start" wine "$top/kelvash-check.exe"
    ;;
tgz)
    tar tvzf "$package" | grep -v ' root/root ' | grep . && fail "has entries not owned by root"
    cd "$scratch" && tar xzf "$package"
    top=$scratch/$(ls "$scratch")
    for f in kelvash kelvash-debug kelvash-check; do
        program=$top/bin/$f
        [ -x "$program" ] || fail "lacks bin/$f"
        # No program interpreter and no shared library: nothing to load; and
        # position independent (static PIE).
        readelf -lW "$program" | grep -q INTERP && fail "bin/$f is dynamically linked"
        readelf -dW "$program" 2>/dev/null | grep -q NEEDED && fail "bin/$f needs a shared library"
        readelf -hW "$program" | grep -q 'Type: *DYN' || fail "bin/$f is not position independent"
        readelf -SW "$program" | grep -q '\.symtab' && fail "bin/$f is not stripped"
        no_comment "$program" "bin/$f"
    done
    for f in README LICENSE tf.txt share/doc/kelvash/copyright share/vim/vimfiles/plugin/kelvash.vim \
        share/nvim/site/plugin/kelvash.vim; do
        [ -f "$top/$f" ] || fail "lacks $f"
    done
    check_licences "$top/share/doc/kelvash/licences" glibc
    check_playground "$top"
    # The class report's links open that page unless told another.
    printf 'printcal(1)' > "$scratch/rejected.txt"
    link=$("$top/bin/kelvash-check" --format=html "$scratch/rejected.txt" |
        sed -n 's|.*<a href="file://\([^#"]*\)#s=.*|\1|p')
    [ "$link" = "$top/kelvash-playground.html" ] ||
        fail "the HTML report links to '$link', not the offline copy $top/kelvash-playground.html"
    grep -q 'cmake --workflow --preset static' "$top/share/doc/kelvash/licences/README.txt" ||
        fail "does not say how to link the programs again with another glibc"
    names_source "$top/share/doc/kelvash/licences/README.txt" "the runtime licences' README.txt"
    names_source "$top/README" README
    same_entries
    no_placeholder "$top"
    # README's first command, in the unpacked folder.
    last=$(cd "$top" && env -i bin/kelvash | tail -n 1)
    [ "$last" = "results: 15" ] || fail "the unpacked bin/kelvash printed '$last'"
    check_examples "$top" env -i "$top/bin/kelvash"
    (cd "$top" && env -i bin/kelvash-check tf.txt example/* > "$scratch/check.out" 2>&1) ||
        fail "bin/kelvash-check on the examples: $(cat "$scratch/check.out")"
    check_lessons "$top/lessons" env -i "$top/bin/kelvash-check"
    # The GitHub Classroom recipe of docs/checker.md on this very archive: its
    # setup command and its test, in a checkout whose statement adds up to 15
    # and in one whose does not.
    setup=$(sed -n 's/^ *setup-command: //p' "$checker_page")
    test=$(sed -n 's/^ *command: //p' "$checker_page")
    [ -n "$setup" ] && [ -n "$test" ] || fail "docs/checker.md has no Classroom setup-command or command"
    for answer in 'printcal([12+3]);:0' 'printcal([12+4]);:1'; do
        checkout=$scratch/classroom
        rm -rf "$checkout" && mkdir -p "$checkout/.github"
        cp "$package" "$checkout/.github/kelvash-static.tar.gz"
        printf '%s' "${answer%:*}" > "$checkout/tf.txt"
        status=0
        (cd "$checkout" && env -i PATH=/usr/bin:/bin sh -c "$setup" && env -i PATH=/usr/bin:/bin sh -c "$test") \
            > "$scratch/classroom.out" 2>&1 || status=$?
        [ "$status" = "${answer##*:}" ] ||
            fail "the Classroom recipe on ${answer%:*} ended with $status: $(cat "$scratch/classroom.out")"
    done
    ;;
src)
    # One folder named after the release, the commit's time written in, and
    # nothing that the build would not find in a clone: no link, no file
    # that a group could write.
    name=$(basename "$package" .tar.gz)
    tar tzf "$package" > "$scratch/list"
    [ -z "$(grep -v "^$name/" "$scratch/list")" ] || fail "holds files outside $name/"
    cd "$scratch" && tar xzf "$package"
    grep -qx '[0-9][0-9]*' "$name/packaging/source-date-epoch" ||
        fail "packaging/source-date-epoch holds no commit time"
    [ -z "$(find "$name" -type l)" ] || fail "holds links: $(find "$name" -type l)"
    tar tvzf "$package" | grep -v '^[-d]rw[-x]r-[-x]r-[-x] root/root ' | grep . &&
        fail "holds entries of another mode or owner"
    [ -f "$name/CMakeLists.txt" ] || fail "lacks CMakeLists.txt"
    ;;
*)
    echo "usage: $0 deb|zip|tgz|src <package>"
    exit 2
    ;;
esac
echo "package check passed: $(basename "$package")"
