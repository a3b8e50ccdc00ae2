#!/bin/sh
# SPDX-License-Identifier: MIT
# The real editors on kelvash-check's diagnostics, headless: Vim's :make with
# its default errorformat and Emacs' M-x compile with compilation-mode's
# defaults must take each error to its file, line and column, in order, and
# skip the accepted input and the lines that follow an error. An editor that
# is not installed makes the test a skip (status 77) that names it, once the
# other one has passed. After a tab and a two-byte character, each lands on
# the character of the error with the column unit its recipe gives: bytes
# for Vim, screen columns for Emacs.
#
#   tests/editors/editor_jump.sh <kelvash-check> <work dir>
set -eu
checker=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
cd "$work"
printf 'printcal([12+3]);' > ok.txt
printf 'printcal([1]\n+2)' > two.txt    # no ';': line 2, column 3
printf 'printCal([5]);' > keyword.txt  # the first character that differs: line 1, column 6
printf 'two.txt:2:3\nkeyword.txt:1:6\n' > expected
printf 'printcal([1]\t\303\251)' > wide.txt  # no ';': the ')' after a tab and an e acute
printf ')\n' > expected-wide
command="$checker ok.txt two.txt keyword.txt"
failed=0
missing=""

check() {  # <editor> <file it wrote> [<file expected>]
    if ! cmp -s "${3:-expected}" "$2"; then
        echo "$1 went elsewhere than the errors:"
        diff "${3:-expected}" "$2" || true
        failed=1
    else
        echo "$1 jumps to each error's line and column"
    fi
}

if command -v vim >/dev/null; then
    # :make jumps to the first error, :cnext to the next one.
    where="call writefile([expand('%:t') . ':' . line('.') . ':' . col('.')], 'vim.out', 'a')"
    vim -N -u NONE -i NONE -es \
        -c "let &makeprg = '$command'" -c 'silent make' -c "$where" \
        -c 'silent cnext' -c "$where" -c 'qa!' < /dev/null > vim.log 2>&1 || true
    check Vim vim.out
    under="call writefile([getline('.')[col('.') - 1]], 'vim-wide.out')"
    vim -N -u NONE -i NONE -es \
        -c "let &makeprg = '$checker wide.txt'" -c 'silent make' -c "$under" -c 'qa!' \
        < /dev/null > vim-wide.log 2>&1 || true
    check "Vim (after a tab and a multibyte character)" vim-wide.out expected-wide
    # A file that cannot be opened is in the quickfix list at its start, and
    # the closing summary on standard error (which :make reads too) is not.
    entry="bufname(v:val.bufnr) . ':' . v:val.lnum . ':' . v:val.col"
    list="call writefile(map(filter(getqflist(), 'v:val.valid'), \"$entry\"), 'vim-list.out')"
    vim -N -u NONE -i NONE -es \
        -c "let &makeprg = '$checker --summary ok.txt missing.txt two.txt'" -c 'silent make!' \
        -c "$list" -c 'qa!' < /dev/null > vim-list.log 2>&1 || true
    printf 'missing.txt:1:1\ntwo.txt:2:3\n' > expected-list
    if cmp -s expected-list vim-list.out; then
        echo "Vim lists the missing file and not the summary"
    else
        echo "Vim's quickfix list is not the errors:"
        diff expected-list vim-list.out || true
        failed=1
    fi
else
    missing="$missing vim"
fi

if command -v emacs >/dev/null; then
    emacs --batch -Q --eval "(progn
      (compile \"$command\")
      (while (get-buffer-process \"*compilation*\") (accept-process-output nil 0.1))
      (let ((out \"\"))
        (dotimes (_ 2)
          (next-error)
          ;; Where the error took the editor: the file shown and its point.
          (with-current-buffer (window-buffer (selected-window))
            (goto-char (window-point))
            (setq out (concat out (format \"%s:%d:%d\n\" (file-name-nondirectory (buffer-file-name))
                                          (line-number-at-pos) (1+ (current-column))))))
          (set-buffer \"*compilation*\"))
        (write-region out nil \"emacs.out\")))" > emacs.log 2>&1 || { cat emacs.log; true; }
    check Emacs emacs.out
    emacs --batch -Q --eval "(progn
      (prefer-coding-system 'utf-8)
      (compile \"$checker --column-unit=display wide.txt\")
      (while (get-buffer-process \"*compilation*\") (accept-process-output nil 0.1))
      (next-error)
      (with-current-buffer (window-buffer (selected-window))
        (goto-char (window-point))
        (write-region (concat (char-to-string (char-after)) \"\n\") nil \"emacs-wide.out\")))" \
        > emacs-wide.log 2>&1 || { cat emacs-wide.log; true; }
    check "Emacs (after a tab and a multibyte character)" emacs-wide.out expected-wide
else
    missing="$missing emacs"
fi
[ "$failed" = 0 ] || exit 1
if [ -n "$missing" ]; then
    echo "skipped: not installed:$missing"
    exit 77
fi
