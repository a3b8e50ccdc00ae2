" SPDX-License-Identifier: MIT
" kelvash reads tf.txt to its last byte, and that byte must be the ';': Vim
" would add a line feed after it when it writes the file. A tf.txt is written
" as it was read (nofixendofline), and a new one without a final line feed.
" Here rather than in a filetype plugin, so that it holds with filetype
" detection off too.
if exists('g:loaded_kelvash')
  finish
endif
let g:loaded_kelvash = 1

augroup kelvash_tf_txt
  autocmd!
  autocmd BufReadPost tf.txt setlocal nofixendofline
  autocmd BufNewFile tf.txt setlocal noendofline nofixendofline
augroup END
