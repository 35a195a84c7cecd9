" Vim compiler file
" Compiler:	quarn-verifie, the checker of quarn's sources
"
" :make checks the current file and fills the quickfix list with every
" error (E), warning (W) and note (I), each at its line and column. The
" excerpt under each message and the closing count give no entry.

if exists("current_compiler")
  finish
endif
let current_compiler = "quarn"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=quarn-verifie\ --couleur=jamais\ %
CompilerSet errorformat=%E%f:%l:%c:\ erreur:\ %m,%W%f:%l:%c:\ avertissement:\ %m,%I%f:%l:%c:\ note:\ %m,%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
