#!/bin/sh
# SPDX-License-Identifier: MIT
# The editor files that keep tf.txt as typed, in the real Vim and Neovim: with
# the files on the runtime path, as the Debian package puts them, a new
# tf.txt is saved without a final line feed, an existing one keeps its bytes
# (with a line feed or without), and gets the kelvash filetype; another file
# still gets the editor's line feed. Without them, beside the examples'
# .editorconfig, Debian 12's Vim 9.0 and Neovim 0.7 add the line feed: what
# the files are for. Emacs and nano too add one, unless told as the README
# says.
#
#   tests/editors/editor_files.sh <editors/vim> <examples> <work dir>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
files=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
work=$3
rm -rf "$work" && mkdir -p "$work"
cd "$work"
failed=0
missing=""

bytes_are() {  # <what> <file> <expected bytes, as printf takes them>
    printf "$3" > expected
    if cmp -s expected "$2"; then
        echo "ok: $1"
    else
        echo "FAILED: $1: the file holds"
        od -c "$2" | sed 's/^/    /'
        failed=1
    fi
}

for editor in vim nvim; do
    if ! command -v $editor >/dev/null; then
        missing="$missing $editor"
        continue
    fi
    # -u NORC: no vimrc, but the plugins on the runtime path, as on a
    # learner's machine without a vimrc of their own.
    if [ $editor = vim ]; then
        run() { vim -N -u NORC -i NONE -X -n --not-a-term "$@" < /dev/null > /dev/null 2>&1; }
    else
        run() { nvim --headless -u NORC -i NONE -n "$@" < /dev/null > /dev/null 2>&1; }
    fi
    with="set rtp^=$files"
    mkdir $editor && cd $editor

    run --cmd "$with" -c 'call setline(1, "printcal([12+3]);")' -c 'wq' tf.txt
    bytes_are "$editor saves a new tf.txt without a final line feed" tf.txt 'printcal([12+3]);'

    printf 'printcal([1]);' > tf.txt
    run --cmd "$with" -c 's/1/5/' -c 'wq' tf.txt
    bytes_are "$editor keeps an edited tf.txt without one" tf.txt 'printcal([5]);'

    printf 'printcal([1\n20-7]);\n' > tf.txt
    run --cmd "$with" -c '%s/7/8/' -c 'wq' tf.txt
    bytes_are "$editor keeps the line feed a tf.txt was read with" tf.txt 'printcal([1\n20-8]);\n'

    # Vim's detection is on as Debian's defaults.vim turns it on.
    run --cmd "$with" --cmd 'filetype on' --cmd 'syntax on' -c "call writefile([&filetype, exists('b:current_syntax') ? b:current_syntax : ''], 'filetype')" -c 'qa!' tf.txt
    bytes_are "$editor takes tf.txt as kelvash, with its syntax" filetype 'kelvash\nkelvash\n'

    run --cmd "$with" -c 'call setline(1, "notes")' -c 'wq' notes.txt
    bytes_are "$editor still ends another file with a line feed" notes.txt 'notes\n'

    mkdir without && cp "$examples/.editorconfig" without/
    (cd without && run -c 'call setline(1, "printcal([12+3]);")' -c 'wq' tf.txt)
    bytes_are "without the files, beside the .editorconfig, $editor adds the line feed" \
        without/tf.txt 'printcal([12+3]);\n'
    cd ..
done

# Emacs ends a file in text mode with a line feed; the README's setting stops it.
if command -v emacs >/dev/null; then
    mkdir emacs && cd emacs
    save='(progn (find-file "tf.txt") (insert "printcal([12+3]);") (save-buffer))'
    emacs --batch -q --eval "$save" > /dev/null 2>&1
    bytes_are "Emacs adds the line feed in text mode" tf.txt 'printcal([12+3]);\n'
    rm tf.txt
    emacs --batch -q --eval '(setq mode-require-final-newline nil)' --eval "$save" > /dev/null 2>&1
    bytes_are "Emacs keeps tf.txt as typed with mode-require-final-newline nil" tf.txt \
        'printcal([12+3]);'
    cd ..
else
    missing="$missing emacs"
fi
# nano, typed into on a terminal of its own, each key once nano shows what
# comes before it: a line feed at the end unless -L or "set nonewlines" in
# ~/.nanorc.
nano_types() {  # <file> <nano's options>
    # shellcheck disable=SC2086  # the options are words, or none
    python3 "$here/nano_types.py" 'printcal([12+3]);' $2 "$1" || failed=1
}
if command -v nano >/dev/null && command -v python3 >/dev/null; then
    mkdir nano && cd nano
    nano_types tf.txt ""
    bytes_are "nano adds the line feed" tf.txt 'printcal([12+3]);\n'
    rm tf.txt
    nano_types tf.txt -L
    bytes_are "nano -L keeps tf.txt as typed" tf.txt 'printcal([12+3]);'
    rm tf.txt
    # nano run by root reads root's own ~/.nanorc whatever HOME says: the
    # line is given as its rc file instead.
    echo 'set nonewlines' > .nanorc
    nano_types tf.txt "--rcfile=$PWD/.nanorc"
    bytes_are "nano with set nonewlines in ~/.nanorc keeps tf.txt as typed" tf.txt 'printcal([12+3]);'
    cd ..
else
    command -v nano >/dev/null || missing="$missing nano"
    command -v python3 >/dev/null || missing="$missing python3"
fi
[ "$failed" = 0 ] || exit 1
if [ -n "$missing" ]; then
    echo "skipped: not installed:$missing"
    exit 77
fi
