" quarn-lsp in Vim with ALE: the diagnostics of .qn files as you type and
" :ALEGoToDefinition on labels. Installed into vimfiles/ale_linters/quarn/,
" where ALE looks for the linters of the file type quarn.
" Settings: g:ale_quarn_quarn_lsp_executable (quarn-lsp by default).
call ale#Set('quarn_quarn_lsp_executable', 'quarn-lsp')

call ale#linter#Define('quarn', {
\   'name': 'quarn_lsp',
\   'lsp': 'stdio',
\   'executable': {b -> ale#Var(b, 'quarn_quarn_lsp_executable')},
\   'command': '%e',
\   'project_root': {b -> fnamemodify(bufname(b), ':p:h')},
\})
