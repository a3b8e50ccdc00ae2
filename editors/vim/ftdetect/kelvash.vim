" SPDX-License-Identifier: MIT
" tf.txt holds a kelvash statement; set, not setf, since *.txt is text first.
autocmd BufNewFile,BufRead tf.txt set filetype=kelvash
