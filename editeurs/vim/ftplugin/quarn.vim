" Vim filetype plugin file
" Language:	quarn, the assembly language of a small teaching stack machine

if exists("b:did_ftplugin")
  finish
endif
let b:did_ftplugin = 1

let s:cpo_save = &cpo
set cpo&vim

" A comment holds on one line. With no comment leaders Vim continues none
" on the next line, where a lone "*" would be refused.
setlocal commentstring=/*\ %s\ */ comments=
" A tab ends a statement in quarn ("PUSH<Tab>5" is PUSH, then 5 alone): the
" Tab key inserts spaces.
setlocal expandtab
" :make runs quarn-verifie on the file.
compiler quarn

let b:undo_ftplugin = "setlocal commentstring< comments< expandtab< makeprg< errorformat<"
      \ . " | unlet! b:current_compiler"

let &cpo = s:cpo_save
unlet s:cpo_save
