# Install rules of the editors' files (syntax highlighting, file type,
# quarn-verifie as the compiler), included by installation/installation.cmake.
#
# Each goes where its editor looks without any setting: Debian's Vim has
# share/vim/vimfiles in its runtime path; GtkSourceView 4 (gedit 3.x and
# later up to 44, Mousepad, Meld) and 5 (GNOME Text Editor, Builder) read
# the same language file from their own folders; KSyntaxHighlighting
# (Kate, KWrite, KDevelop) reads share/org.kde.syntax-highlighting/syntax.
set(quarn_editeurs ${CMAKE_CURRENT_LIST_DIR})
foreach(partie syntax ftdetect ftplugin compiler)
  install(FILES ${quarn_editeurs}/vim/${partie}/quarn.vim
          DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles/${partie})
endforeach()
foreach(version 4 5)
  install(FILES ${quarn_editeurs}/gtksourceview/quarn.lang
          DESTINATION ${CMAKE_INSTALL_DATADIR}/gtksourceview-${version}/language-specs)
endforeach()
install(FILES ${quarn_editeurs}/ksyntaxhighlighting/quarn.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/org.kde.syntax-highlighting/syntax)
# The language server: Vim's ALE finds its linter among the file type's
# linters in the runtime path; Neovim reads share/nvim/site/plugin.
install(FILES ${quarn_editeurs}/vim/ale_linters/quarn/quarn_lsp.vim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles/ale_linters/quarn)
install(FILES ${quarn_editeurs}/neovim/quarn_lsp.lua
        DESTINATION ${CMAKE_INSTALL_DATADIR}/nvim/site/plugin)
