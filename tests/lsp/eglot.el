;;; eglot.el --- Emacs' eglot on kelvash-check --lsp, in batch  -*- lexical-binding: t -*-
;; SPDX-License-Identifier: MIT
;;
;; emacs --batch -q -l eglot.el tf.txt-folder: opens tf.txt (saved with a final
;; line feed) in a mode of its own, starts eglot with kelvash-check --lsp
;; (KELVASH_CHECK), waits for flymake's diagnostics and writes what eglot
;; received to eglot.out.
(require 'eglot)
(define-derived-mode kelvash-mode prog-mode "kelvash")
(add-to-list 'eglot-server-programs
             `(kelvash-mode . (,(getenv "KELVASH_CHECK") "--lsp")))
(find-file "tf.txt")
(kelvash-mode)
(let ((out '())
      (server (apply #'eglot (eglot--guess-contact))))
  (with-timeout (10 (push "no diagnostic" out))
    (while (null (flymake-diagnostics))
      (accept-process-output nil 0.05)))
  (dolist (d (flymake-diagnostics))
    (push (format "%d-%d %s %s" (flymake-diagnostic-beg d) (flymake-diagnostic-end d)
                  (flymake-diagnostic-type d)
                  (replace-regexp-in-string "\n" " | " (flymake-diagnostic-text d)))
          out))
  (let ((actions (jsonrpc-request server :textDocument/codeAction
                                  (list :textDocument (eglot--TextDocumentIdentifier)
                                        :range (list :start (eglot--pos-to-lsp-position 1)
                                                     :end (eglot--pos-to-lsp-position 1))
                                        :context (list :diagnostics [])))))
    (when (> (length actions) 0)
      (let ((action (aref actions 0)))
        (push (format "code action: %s" (plist-get action :title)) out)
        (eglot--apply-workspace-edit (plist-get action :edit))
        (push (format "buffer after the fix: %S" (buffer-string)) out))))
  (with-timeout (10 (push "diagnostics after the fix: still there" out))
    (while (flymake-diagnostics)
      (accept-process-output nil 0.05)))
  (unless (flymake-diagnostics)
    (push "diagnostics after the fix: none" out))
  (let ((require-final-newline nil))
    (save-buffer))
  (with-temp-file "eglot.out"
    (insert (mapconcat #'identity (nreverse out) "\n") "\n"))
  (eglot-shutdown server))
