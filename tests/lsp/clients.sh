#!/bin/sh
# SPDX-License-Identifier: MIT
# The real clients on kelvash-check --lsp, headless: Neovim 0.7's built-in
# client and Emacs' eglot open a tf.txt saved with a final line feed, must
# receive its diagnostic and the quick fix, and see the diagnostic go once
# the line feed is gone. What each received is compared line for line.
#
#   tests/lsp/clients.sh <kelvash-check> <work dir>
set -eu
checker=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
failed=0
export KELVASH_CHECK="$checker"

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

hint="the statement does not end with ';' | hint: the ';' is there, but a line feed follows it (an editor adds one at the end of a file); write the file without it"

if command -v nvim >/dev/null; then
    mkdir "$work/neovim"
    cd "$work/neovim"
    printf 'printcal([12+3]);\n' > tf.txt
    cat > expected <<EOT
0:17-1:0 final-line-feed $hint
code action: Remove the line end after the ';'
after noendofline and a change: no diagnostic
hover: Step 7 of 17: '1' at position 10 is a digit: its place value 10 goes into slot 6.
EOT
    timeout 60 nvim --headless -u NONE -i NONE tf.txt -c "luafile $here/neovim.lua" \
        > neovim.log 2>&1 || cat neovim.log
    touch neovim.out
    compare Neovim expected neovim.out
else
    echo "nvim is not installed"
    failed=1
fi

if command -v emacs >/dev/null; then
    mkdir "$work/eglot"
    cd "$work/eglot"
    printf 'printcal([12+3]);\n' > tf.txt
    cat > expected <<EOT
18-19 eglot-error kelvash [final-line-feed]: $hint
code action: Remove the line end after the ';'
buffer after the fix: "printcal([12+3]);"
diagnostics after the fix: none
EOT
    # Not -Q: Debian's site start makes the elpa-eglot package loadable.
    timeout 60 emacs --batch -q -l "$here/eglot.el" > eglot.log 2>&1 || cat eglot.log
    touch eglot.out
    compare eglot expected eglot.out
    if [ "$(cat tf.txt)" != 'printcal([12+3]);' ] || [ "$(wc -c < tf.txt)" -ne 17 ]; then
        echo "eglot saved tf.txt otherwise than fixed:"
        od -c tf.txt
        failed=1
    fi
else
    echo "emacs is not installed"
    failed=1
fi
exit $failed
