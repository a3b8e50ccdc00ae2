;;; eglot.el --- Emacs' eglot on kelvash-check --lsp, in batch  -*- lexical-binding: t -*-
;; SPDX-License-Identifier: MIT
;;
;; emacs --batch -q -l init.el -l eglot.el, in the folder of a tf.txt saved
;; with a final line feed: init.el is the documented setting, which also
;; keeps Emacs from writing the line feed back when it saves. Opens tf.txt,
;; starts eglot as M-x eglot does, waits for flymake's diagnostics, applies the
;; quick fix, saves as C-x C-s does and writes what eglot received to
;; eglot.out, with the diagnostics once the server has run the save.
(require 'eglot)
(find-file "tf.txt")
;; Each wait ends once what it waits for has come; the bound, in seconds, is
;; far above any machine's need.
(defconst kelvash-bound 60)
(setq eglot-connect-timeout kelvash-bound)
(let ((out '())
      (server (apply #'eglot (eglot--guess-contact))))
  (with-timeout (kelvash-bound (push "no diagnostic" out))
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
                                        :context (list :diagnostics []))
                                  :timeout kelvash-bound)))
    (when (> (length actions) 0)
      (let ((action (aref actions 0)))
        (push (format "code action: %s" (plist-get action :title)) out)
        (eglot--apply-workspace-edit (plist-get action :edit))
        (push (format "buffer after the fix: %S" (buffer-string)) out))))
  (with-timeout (kelvash-bound (push "diagnostics after the fix: still there" out))
    (while (flymake-diagnostics)
      (accept-process-output nil 0.05)))
  (unless (flymake-diagnostics)
    (push "diagnostics after the fix: none" out))
  (save-buffer)
  ;; The server answers in order: by the hover's answer it has run the save
  ;; and published what it found.
  (let ((hover (jsonrpc-request server :textDocument/hover
                                (list :textDocument (eglot--TextDocumentIdentifier)
                                      :position (eglot--pos-to-lsp-position 11))
                                :timeout kelvash-bound)))
    (push (if (flymake-diagnostics)
              "diagnostics after the save: still there"
            "diagnostics after the save: none")
          out)
    (push (format "hover: %s" (plist-get (plist-get hover :contents) :value)) out))
  (with-temp-file "eglot.out"
    (insert (mapconcat #'identity (nreverse out) "\n") "\n"))
  (eglot-shutdown server))
