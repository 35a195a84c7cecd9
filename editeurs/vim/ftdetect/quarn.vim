" quarn's sources
au BufNewFile,BufRead *.qn setfiletype quarn
