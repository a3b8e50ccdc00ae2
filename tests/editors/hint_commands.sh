#!/bin/sh
# SPDX-License-Identifier: MIT
# The commands that kelvash-check's hints give must do what they say, run by
# Debian's sh (dash): for a statement followed by a line end, the command
# writes the statement without the line end, byte for byte, into the file
# named; for a file saved as NAME.txt, the command renames it NAME. However
# the name and the statement must be quoted, a hint is one line with no
# control byte in it, and a file name that begins with '-' is never put in a
# command as it stands, where the command would take it for an option. A
# name that no command on one line can hold gets the hint without one, and
# the reason.
#
#   hint_commands.sh <kelvash-check> <scratch dir>
set -u
checker=$1
scratch=$2
failures=0
shell=dash
command -v dash > /dev/null || shell="sh"

# name as a printf format|contents as a printf format|whether a command must
# be given: yes, no (the statement cannot be typed), or left-out (no command
# can name the file on one line: the hint says so); the names are not expanded
# shellcheck disable=SC2016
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
tab\t\001.txt|printcal([5]);\n|yes
$HOME|printcal([5]);\n|yes
$(touch pwned)|printcal([5]);\n|yes
`touch pwned`|printcal([5]);\n|yes
x;y|printcal([5]);\n|yes
a&b|printcal([5]);\n|yes
[1]*?.txt|printcal([5]);\n|yes
~user|printcal([5]);\n|yes
line\nfeed|printcal([5]);\n|yes
\n-lead|printcal([5]);\n|yes
esc\033[8m|printcal([5]);\n|yes
-\t%%s\\n'\''|printcal([5]);\n|yes
é\033中.txt|printcal([5]);\n|yes
ends\n|printcal([5]);\n|left-out'

fail() {
    printf '%s\n' "$(printf '%s' "$name" | od -An -c | tr -s ' '): $*"
    failures=$((failures + 1))
}

# Sets $hint to the hint that holds $2 in the diagnostics of the checker run
# on $name in the folder $1. Each line of them must be an error, a line of
# the statement or a hint, with no control byte but the statement's tabs.
hint_in() {
    said=$(cd "$1" && "$checker" -- "$name")
    hint=$(printf '%s\n' "$said" | grep "^hint: .*$2")
    [ -n "$hint" ] || fail "no hint: $said"
    ! printf '%s\n' "$said" | grep -Eqv '^hint: |^ +[0-9]* \| |: error: ' ||
        fail "a line that is not a diagnostic's: $said"
    [ "$(printf '%s' "$said" | tr -d '\001-\010\013-\037\177')" = "$said" ] ||
        fail "a control byte in the diagnostics: $(printf '%s' "$said" | od -An -c)"
}

# The command at the end of $hint that starts with $1, and the file that it
# names last; empty for none.
command_in() {
    command=$(printf '%s\n' "$hint" | sed -n "s/.*: \($1 .*\)\$/\1/p")
    case $command in
    *'> -'* | *' -'[!-]*) fail "the command names a file that begins with '-': $command" ;;
    esac
}

# No command, and the reason why.
no_command() {
    [ -z "$command" ] || fail "a command for a name it cannot write: $hint"
    case $hint in
    *'; no command is given: '*) ;;
    *) fail "no reason given for leaving the command out: $hint" ;;
    esac
}

old_ifs=$IFS
IFS='
'
number=0
for row in $rows; do
    IFS='|' read -r name contents wanted <<EOF
$row
EOF
    IFS=$old_ifs
    number=$((number + 1))
    # shellcheck disable=SC2059 # the name is a printf format
    name=$(printf "x${name}x")
    name=${name#x}
    name=${name%x}
    dir=$scratch/$number
    rm -rf "$dir" && mkdir -p "$dir/checked/sub" "$dir/written/sub" "$dir/renamed/sub" || exit 1
    # shellcheck disable=SC2059 # the contents are a printf format
    printf "$contents" > "$dir/checked/$name"
    # shellcheck disable=SC2059 # the contents are a printf format
    statement=$(printf "$contents" | tr -d '\r\n'; printf x)
    statement=${statement%x}

    hint_in "$dir/checked" 'write the file without' 
    command_in printf
    if [ "$wanted" = no ]; then
        [ -z "$command" ] || fail "a command for a statement it cannot write: $hint"
    elif [ "$wanted" = left-out ]; then
        no_command
    elif [ -z "$command" ]; then
        fail "no command in the hint: $hint"
    elif ! (cd "$dir/written" && "$shell" -c "$command"); then
        fail "the command failed: $command"
    elif [ "$(cat "$dir/written/$name"; printf x)" != "${statement}x" ]; then
        fail "'$command' writes $(od -An -c "$dir/written/$name"), not the statement"
    fi
    [ -e "$dir/written/pwned" ] && fail "the command ran a command of the name: $command"

    # The same name saved with .txt after it: the hint renames it.
    printf 'printcal([5]);' > "$dir/renamed/$name.txt"
    hint_in "$dir/renamed" 'rename it' 
    command_in mv
    case $name in
    *'
') no_command ;;
    *)
        if [ -z "$command" ]; then
            fail "no command in the hint: $hint"
        elif ! (cd "$dir/renamed" && "$shell" -c "$command"); then
            fail "the command failed: $command"
        elif [ "$(cat "$dir/renamed/$name")" != 'printcal([5]);' ] ||
            [ -e "$dir/renamed/$name.txt" ]; then
            fail "'$command' does not rename $name.txt to $name"
        fi
        ;;
    esac
    [ -e "$dir/renamed/pwned" ] && fail "the command ran a command of the name: $command"
    IFS='
'
done
IFS=$old_ifs
exit $((failures > 0))
