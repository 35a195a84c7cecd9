# Install rules and the Debian package, included by the top CMakeLists.txt.
#
#   cmake --install build --prefix DIR   the programs, their manual pages
#                                        (gzipped by the build, as Debian
#                                        does), the desktop entry with its
#                                        icon, the file type of the sources
#                                        with its icon, the bash completions,
#                                        the editors' files, the examples,
#                                        the licence and the changelog
#   cd build && cpack                    build/quarn_<version>_<arch>.deb
#
# The package holds exactly what the install puts under /usr. Its runtime
# dependencies are computed by dpkg-shlibdeps from the libraries the
# programs link (FLTK 1.3, X11, the C++ runtime), never typed here
# (installation/dependances_paquet.cmake).

include(GNUInstallDirs)

set(QUARN_MAINTENEUR "Equipe quarn <quarn@example.org>" CACHE STRING
    "Maintainer field of the Debian package: name <address>")

# The manual pages, compressed in the build tree; -n leaves the name and
# the time out of the gzip header, so the same page gives the same bytes.
find_program(QUARN_GZIP gzip REQUIRED)
set(pages_manuel)
foreach(page quarn quarn-verifie quarn-liste quarn-desassemble quarn-formate quarn-lsp)
  set(page_gz ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz)
  add_custom_command(OUTPUT ${page_gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/installation/${page}.1
            ${CMAKE_CURRENT_BINARY_DIR}/${page}.1
    COMMAND ${QUARN_GZIP} -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/${page}.1
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/installation/${page}.1
    COMMENT "Compressing the manual page ${page}(1)"
    VERBATIM)
  list(APPEND pages_manuel ${page_gz})
endforeach()
add_custom_target(pages_manuel ALL DEPENDS ${pages_manuel})

# The changelog, signed by the maintainer and compressed the same way. The
# package is native (its version has no Debian revision: the project packs
# itself), so Debian's name for it is changelog.gz.
configure_file(installation/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/installation/changelog @ONLY)
set(journal_gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${journal_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/installation/changelog
          ${CMAKE_CURRENT_BINARY_DIR}/changelog
  COMMAND ${QUARN_GZIP} -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/installation/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(journal_paquet ALL DEPENDS ${journal_gz})

install(TARGETS quarn quarn-verifie quarn-liste quarn-desassemble quarn-formate quarn-lsp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The display module, where the program looks for it (affichage/module_affichage.h).
install(TARGETS quarn_affichage LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quarn)
install(FILES ${pages_manuel} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The desktop entry opens the window, or assembles the .qn file it is given
# (a file manager's "Open with"); the file type names .qn files
# text/x-quarn; each has its icon in the hicolor theme.
install(FILES installation/quarn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES installation/quarn-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME quarn.xml)
install(FILES installation/quarn.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES installation/text-x-quarn.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
# bash-completion loads the completion of a command from the file of that
# command's name: the one script, under each program's name.
foreach(programme quarn quarn-verifie quarn-liste quarn-desassemble quarn-formate quarn-lsp)
  install(FILES completion/quarn DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${programme})
endforeach()
# The licence in Debian's machine-readable form, and the changelog.
install(FILES installation/copyright ${journal_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Syntax highlighting and quarn-verifie in editors (editeurs/).
include(${CMAKE_CURRENT_SOURCE_DIR}/editeurs/editeurs.cmake)
# Only the sources: running an example leaves its .bin and .log beside it.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.qn")

# The Debian package. lintian finds no error and no warning in it
# (tests/paquet). Of its informational findings, hardening-no-bindnow and
# hardening-no-fortify-functions are left as they are: -Wl,-z,now and
# -fstack-protector-strong each made quarn run about 2% more instructions
# (at start-up, and in the scanner's loop), and _FORTIFY_SOURCE=2, free,
# makes GCC warn where the machine-file writer ignores the result of
# ftruncate on purpose.
set(CPACK_GENERATOR DEB)
# CPack installs the default component by name: an install of a named
# component keeps its list of files in install_manifest_<component>.txt,
# so packing leaves the install_manifest.txt of a real install alone.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
set(CPACK_PACKAGE_NAME quarn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUARN_MAINTENEUR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assembleur de machine à pile")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUARN_MAINTENEUR})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Not CPack's dpkg-shlibdeps run, which brings maintainer scripts calling
# ldconfig along: cpack reads the dependencies from the build's own run.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/dependances_paquet.cmake
     INPUT ${CMAKE_CURRENT_SOURCE_DIR}/installation/dependances_paquet.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/dependances_paquet.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "quarn assemble les programmes d'une petite machine à pile d'enseignement :
il lit un source .qn, vérifie chaque ligne, résout les étiquettes et écrit
le fichier machine .bin, avec un journal .log de l'analyse. Il s'utilise en
ligne de commande (quarn fichier.qn, avec la complétion de bash), depuis le
gestionnaire de fichiers, qui lui ouvre les sources .qn, ou dans une petite
fenêtre, lancée depuis le menu des applications. quarn-verifie,
quarn-liste et quarn-desassemble l'accompagnent. Tous ses textes sont en
français ; la page de manuel quarn(1) décrit le langage, les fichiers et
chaque message.")
include(CPack)
