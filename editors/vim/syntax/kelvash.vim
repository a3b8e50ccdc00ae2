" SPDX-License-Identifier: MIT
" A kelvash statement: the keyword printcal, numbers, the operators, and the
" ';' that must end the file. Anything after that ';' is marked as an error.
if exists('b:current_syntax')
  finish
endif

syntax match kelvashKeyword "\%^printcal"
syntax match kelvashNumber "\d\+"
syntax match kelvashOperator "[-+*/]"
syntax match kelvashTerminator ";\%$"
syntax match kelvashAfterTerminator ";\zs\_.\+\%$"

highlight default link kelvashKeyword Keyword
highlight default link kelvashNumber Number
highlight default link kelvashOperator Operator
highlight default link kelvashTerminator Delimiter
highlight default link kelvashAfterTerminator Error

let b:current_syntax = 'kelvash'
