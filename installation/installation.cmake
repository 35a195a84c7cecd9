# Install rules, included by the top CMakeLists.txt.
#
#   cmake --install build --prefix DIR   the program, its manual page (gzipped
#                                        by the build, as Debian does), the
#                                        desktop entry and the examples

include(GNUInstallDirs)

# The manual page, compressed in the build tree; -n leaves the name and the
# time out of the gzip header, so the same page gives the same bytes.
find_program(QUARN_GZIP gzip REQUIRED)
set(page_manuel ${CMAKE_CURRENT_BINARY_DIR}/quarn.1)
add_custom_command(OUTPUT ${page_manuel}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/installation/quarn.1 ${page_manuel}
  COMMAND ${QUARN_GZIP} -9 -n -f ${page_manuel}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/installation/quarn.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(page_manuel ALL DEPENDS ${page_manuel}.gz)

install(TARGETS quarn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${page_manuel}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES installation/quarn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Only the sources: running an example leaves its .bin and .log beside it.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.qn")
