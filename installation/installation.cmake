# Install rules and the Debian package, included by the top CMakeLists.txt.
#
#   cmake --install build --prefix DIR   the programs, their manual pages
#                                        (gzipped by the build, as Debian
#                                        does), the desktop entry and the
#                                        examples
#   cd build && cpack                    build/quarn_<version>_<arch>.deb
#
# The package's runtime dependencies are computed by dpkg-shlibdeps from the
# libraries the program links (FLTK 1.3, X11, the C++ runtime), never typed
# here.

include(GNUInstallDirs)

# The manual pages, compressed in the build tree; -n leaves the name and
# the time out of the gzip header, so the same page gives the same bytes.
find_program(QUARN_GZIP gzip REQUIRED)
set(pages_manuel)
foreach(page quarn quarn-verifie quarn-liste quarn-desassemble)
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

install(TARGETS quarn quarn-verifie quarn-liste quarn-desassemble RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The display module, where the program looks for it (util/module_affichage.h).
install(TARGETS quarn_affichage LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quarn)
install(FILES ${pages_manuel} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES installation/quarn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Syntax highlighting and quarn-verifie in editors (editeurs/).
include(${CMAKE_CURRENT_SOURCE_DIR}/editeurs/editeurs.cmake)
# Only the sources: running an example leaves its .bin and .log beside it.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.qn")

# The Debian package.
set(QUARN_MAINTENEUR "Equipe quarn <quarn@example.org>" CACHE STRING
    "Maintainer field of the Debian package: name <address>")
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
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "quarn assemble les programmes d'une petite machine à pile d'enseignement :
il lit un source .qn, vérifie chaque ligne, résout les étiquettes et écrit
le fichier machine .bin, avec un journal .log de l'analyse. Il s'utilise en
ligne de commande (quarn fichier.qn) ou dans une petite fenêtre, lancée
depuis le menu des applications. Tous ses textes sont en français ; la page
de manuel quarn(1) décrit le langage, les fichiers et chaque message.")
include(CPack)
