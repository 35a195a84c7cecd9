# The Debian package's dependencies, computed by dpkg-shlibdeps from the
# libraries the programs and the display module link (FLTK 1.3, X11, the
# C++ runtime).
#
# cpack reads this file (CPACK_PROJECT_CONFIG_FILE) before it packs. CMake
# writes it into the build tree with file(GENERATE), which puts the paths of
# the built programs in place of the generator expressions below, so
# dpkg-shlibdeps reads the very files that the package strips and ships.
#
# CPack could run dpkg-shlibdeps itself (CPACK_DEBIAN_PACKAGE_SHLIBDEPS),
# but then it also writes a postinst and a postrm calling ldconfig for any
# shared object under /usr/lib, the display module included: a private
# module that the program opens by its path has no business in ldconfig's
# cache, and lintian reports those scripts (maintscript-calls-ldconfig).
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(QUARN_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT QUARN_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is missing: scripts/setup.sh --paquet installs it (dpkg-dev)")
  endif()
  # dpkg-shlibdeps wants a debian/control in its working folder, even empty.
  string(RANDOM LENGTH 12 dossier)
  set(dossier "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/dependances-${dossier}")
  file(MAKE_DIRECTORY "${dossier}/debian")
  file(WRITE "${dossier}/debian/control" "")
  execute_process(
    COMMAND ${QUARN_DPKG_SHLIBDEPS} -O
            "$<TARGET_FILE:quarn>" "$<TARGET_FILE:quarn-verifie>" "$<TARGET_FILE:quarn-liste>"
            "$<TARGET_FILE:quarn-desassemble>" "$<TARGET_FILE:quarn_affichage>"
    WORKING_DIRECTORY "${dossier}"
    OUTPUT_VARIABLE sortie
    ERROR_VARIABLE erreurs
    RESULT_VARIABLE statut
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REMOVE_RECURSE "${dossier}")
  if(NOT statut EQUAL 0 OR NOT sortie MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps failed (${statut}):\n${erreurs}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${sortie}")
endif()
