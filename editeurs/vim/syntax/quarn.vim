" Vim syntax file
" Language:	quarn, the assembly language of a small teaching stack machine
" Filenames:	*.qn
"
" Every coloured piece is one token of quarn's scanner (modele/lex_pile.l),
" which takes the longest match at each place and, between matches of the
" same length, its first rule. Tokens need no space between them: "PUSH1" is
" PUSH then 1, "ADD1" is one number, "BC" a keyword and "bcd" a number.
" What stays plain is spaces, tabs (a tab ends a statement) and characters
" quarn refuses, but for the opening of a comment that quarn refuses, shown
" as an error. Every item is a match of its own, tried at each column, so a
" token may start right where the one before it ends, as in the scanner.

if exists("b:current_syntax")
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

syn case match

" The mnemonics of the instruction table (jeu_instructions in
" modele/pile.h), then ORG and END; each is a keyword all in capitals or all
" in lower case. The tests (tests/editeurs) hold this list to the table.
let s:mots_cles = ['PUSH', 'PUSHI', 'POP', 'DUP', 'SWAP', 'DROP', 'OVER',
      \ 'ROLL', 'ADD', 'SUB', 'NEG', 'MULT', 'CMP', 'AND', 'OR', 'XOR', 'NOT',
      \ 'ASR', 'LSR', 'LSL', 'BEQZ', 'BNEZ', 'BLTZ', 'BGEZ', 'BC', 'BNC', 'BT',
      \ 'NOP', 'ORG', 'END']

" Among several keywords at one place the longest is taken (PUSHI, not PUSH
" then I): alternatives are tried in order, so the longest come first. A
" keyword made of hexadecimal digits only (ADD, BC) is a keyword unless more
" of them follow, which make a longer number.
let s:formes = s:mots_cles + map(copy(s:mots_cles), {_, mot -> tolower(mot)})
call sort(s:formes, {a, b -> len(b) - len(a)})
call map(s:formes, {_, mot -> mot =~# '^[0-9A-Fa-f_]\+$' ? mot . '[0-9A-Fa-f_]\@!' : mot})

" When several items match at one column the last one defined wins: a label
" ("PUSH:", "ADD1:") over a keyword, a keyword over a number ("ADD").
syn match quarnNombre	"[$%-]\=[0-9A-Fa-f_]\+"
exe 'syn match quarnMotCle "\%(' . join(s:formes, '\|') . '\)"'
syn match quarnEtiquette	"[0-9A-Za-z_]\+:"

" A comment runs from "/*" to the last "*/" before the first character that
" a comment may not hold (a tab, '"', '-', '@', '^', '|', anything outside
" printable ASCII) or the end of the line. A "/*" that no "*/" closes so is
" no comment: quarn refuses it, and reads on from the next character.
syn match quarnOuvertureRefusee	"/\*"
syn match quarnCommentaire	"/\*[\x20\x21\x23-\x2c\x2e-\x3f\x41-\x5d\x5f-\x7b\x7d\x7e]*\*/" contains=@Spell

hi def link quarnMotCle		Keyword
hi def link quarnNombre		Number
hi def link quarnEtiquette	Identifier
hi def link quarnCommentaire	Comment
hi def link quarnOuvertureRefusee	Error

unlet s:mots_cles s:formes

let b:current_syntax = "quarn"

let &cpo = s:cpo_save
unlet s:cpo_save
