#!/bin/sh
# SPDX-License-Identifier: MIT
# The command that kelvash-check's hint gives for a statement followed by a
# line end must do what it says: run by a shell, it writes the statement
# without the line end, byte for byte, into the file named, however the name
# and the statement must be quoted; a file name that begins with '-' is never
# put in one as it stands, where a command would take it for an option.
#
#   hint_commands.sh <kelvash-check> <scratch dir>
set -u
checker=$1
scratch=$2
failures=0

# name as a printf format|contents as a printf format|whether a command must
# be given
rows='a.txt|printcal([5]);\n|yes
crlf.txt|printcal([5]);\r\n|yes
sub/a.txt|printcal([5]);\n|yes
-a.txt|printcal([5]);\n|yes
a b.txt|printcal([5]);\n|yes
it'\''s é.txt|printcal([5]);\n|yes
pct.txt|printcal([5%%2]);\n|yes
pct_x.txt|%%x;\n|yes
pct_d.txt|printcal(%%d);\n|yes
quote.txt|printcal('\''5'\'');\n|yes
backslash.txt|printcal(\\n5);\n|yes
tab.txt|printcal([5\t]);\n|no
bell\a.txt|printcal([5]);\n|yes
tab\t\001.txt|printcal([5]);\n|yes'

fail() {
    printf '%s\n' "$name: $*"
    failures=$((failures + 1))
}

old_ifs=$IFS
IFS='
'
for row in $rows; do
    IFS='|' read -r name contents wanted <<EOF
$row
EOF
    IFS=$old_ifs
    # shellcheck disable=SC2059 # the name is a printf format
    name=$(printf "x$name")
    name=${name#x}
    dir=$scratch/$(printf '%s' "$name" | tr -c 'A-Za-z0-9.\n' _)
    rm -rf "$dir" && mkdir -p "$dir/checked/sub" "$dir/written/sub" || exit 1
    # shellcheck disable=SC2059 # the contents are a printf format
    printf "$contents" > "$dir/checked/$name"
    statement=$(printf "$contents" | tr -d '\r\n'; printf x)
    statement=${statement%x}
    hint=$(cd "$dir/checked" && "$checker" -- "$name" | grep '^hint: ')
    [ -n "$hint" ] || fail "no hint"
    command=$(printf '%s\n' "$hint" | sed -n 's/.*: \(printf .*\)$/\1/p' | head -n 1)
    if [ "$wanted" = no ]; then
        [ -z "$command" ] || fail "a command for a statement it cannot write: $hint"
    fi
    if [ -z "$command" ]; then
        [ "$wanted" = no ] || fail "no command in the hint: $hint"
        IFS='
'
        continue
    fi
    target=${command##*> }
    case $target in
    -*) fail "the command names a file that begins with '-': $command" ;;
    esac
    # A control character is quoted as ls --quoting-style=shell-escape does,
    # in $'...', which bash and zsh read but not every sh.
    shell=sh
    if [ "$(printf '%s' "$name" | tr -d '\001-\037')" != "$name" ]; then
        shell=bash
        quoted=$(cd "$dir/checked" && ls --quoting-style=shell-escape -d -- "$name")
        [ "$target" = "$quoted" ] || fail "the command names the file $target, ls $quoted"
    fi
    if ! (cd "$dir/written" && "$shell" -c "$command"); then
        fail "the command failed: $command"
    elif [ "$(cat "$dir/written/$name"; printf x)" != "${statement}x" ]; then
        fail "'$command' writes $(od -An -c "$dir/written/$name"), not the statement"
    fi
    IFS='
'
done
IFS=$old_ifs
exit $((failures > 0))
