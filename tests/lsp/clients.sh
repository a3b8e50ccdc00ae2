#!/bin/sh
# SPDX-License-Identifier: MIT
# The real clients on kelvash-check --lsp, headless: Neovim 0.7's built-in
# client and Emacs' eglot open a tf.txt saved with a final line feed, must
# receive its diagnostic and the quick fix, take the line feed away as the
# docs say (Neovim :set noendofline and :w, eglot the quick fix and a save),
# and end with no diagnostic and tf.txt saved without it. What each received
# is compared line for line.
#
# Each editor is set up by the lines docs/checker.md gives for it, taken from
# the page as they stand, with kelvash-check on the PATH and the packaged
# editor files on Neovim's runtime path.
#
#   tests/lsp/clients.sh <kelvash-check> <docs/checker.md> <editors/vim> <work dir>
set -eu
checker=$1
page=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
files=$(cd "$3" && pwd)
work=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
failed=0
missing=""
PATH="$(cd "$(dirname "$checker")" && pwd):$PATH"
export PATH

# The first block of code of a kind (lua, elisp) on the page.
block() {
    awk -v opening="\`\`\`$1" -v closing="\`\`\`" '$0 == opening { inside = 1; next }
        inside && $0 == closing { exit } inside { print }' "$page"
}

compare() {  # <client> <expected> <got>
    if cmp -s "$2" "$3"; then
        echo "$1 received:"
        sed 's/^/    /' "$3"
    else
        echo "$1 did not receive what it should:"
        diff "$2" "$3" || true
        failed=1
    fi
}

saved_as_fixed() {  # <client>, in the folder of its tf.txt
    if [ "$(cat tf.txt)" != 'printcal([12+3]);' ] || [ "$(wc -c < tf.txt)" -ne 17 ]; then
        echo "$1 saved tf.txt otherwise than fixed:"
        od -c tf.txt
        failed=1
    fi
}

hint="a line feed follows the ';' | hint: the ';' must be the last character (an editor adds a line feed at the end of a file); write the file without it: printf 'printcal([12+3]);' > tf.txt"

if command -v nvim >/dev/null; then
    mkdir "$work/neovim"
    cd "$work/neovim"
    printf 'printcal([12+3]);\n' > tf.txt
    cat > expected <<EOT
0:17-1:0 final-line-feed $hint
code action: Remove the line feed at the end
after :set noendofline and :w: no diagnostic
hover: Step 7 of 17: '1' at position 10 is a digit: its place value 10 goes into slot 6.
EOT
    block lua > init.lua
    timeout 300 nvim --headless -u init.lua -i NONE --cmd "set rtp^=$files" tf.txt \
        -c "luafile $here/neovim.lua" \
        > neovim.log 2>&1 || cat neovim.log
    touch neovim.out
    compare Neovim expected neovim.out
    saved_as_fixed Neovim
else
    missing="$missing nvim"
fi

if ! command -v emacs >/dev/null; then
    missing="$missing emacs"
elif ! emacs --batch -q --eval "(require 'eglot)" > /dev/null 2>&1; then
    missing="$missing elpa-eglot"
else
    mkdir "$work/eglot"
    cd "$work/eglot"
    printf 'printcal([12+3]);\n' > tf.txt
    cat > expected <<EOT
18-19 eglot-error kelvash [final-line-feed]: $hint
code action: Remove the line feed at the end
buffer after the fix: "printcal([12+3]);"
diagnostics after the fix: none
diagnostics after the save: none
hover: Step 7 of 17: '1' at position 10 is a digit: its place value 10 goes into slot 6.
EOT
    # Not -Q: Debian's site start makes the elpa-eglot package loadable.
    block elisp > init.el
    timeout 300 emacs --batch -q -l ./init.el -l "$here/eglot.el" > eglot.log 2>&1 || cat eglot.log
    touch eglot.out
    compare eglot expected eglot.out
    saved_as_fixed eglot
fi
[ "$failed" = 0 ] || exit 1
if [ -n "$missing" ]; then
    echo "skipped: not installed:$missing"
    exit 77
fi
