# Install rules of the editors' files (syntax highlighting, file type,
# quarn-verifie as the compiler), included by installation/installation.cmake.
