# What is installed besides the program, and the packages made of it:
#   Linux:   cmake --workflow --preset pkg    -> build/pkg/syllabra-compile_<version>_<arch>.deb
#   Windows: cmake --workflow --preset mingw  -> build/mingw/syllabra-compile-<version>-windows-x86_64.zip
# The program itself is installed to bin by src/CMakeLists.txt, the editor
# packages by editors/CMakeLists.txt.

if(WIN32)
  # A zip to unpack anywhere: the program in bin, the README at the top.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/docs/compile.1 DESTINATION share/man/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/${COMPILE_PACKAGE_NAME})
endif()

set(CPACK_PACKAGE_NAME ${COMPILE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "K7300/SYLLABRA Exception Compiler Authors")
set(CPACK_PACKAGE_CONTACT "K7300/SYLLABRA Exception Compiler Authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compiler for the pronunciation exception files of the K7300/SYLLABRA synthesizer")
set(CPACK_PACKAGE_DESCRIPTION
    "compile checks the rules of a pronunciation exception source (.EXC), \
compiles them and writes the object file (.EXS, .EXH or .EXA) that the \
K7300/SYLLABRA text-to-speech synthesizer loads; it also compiles one rule \
given on the command line and shows the result.")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${COMPILE_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "K7300/SYLLABRA Exception Compiler Authors")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The program is linked statically where the toolchain can, and then
  # needs no other package; where only the C++ runtime is linked in, the C
  # library is found by dpkg-shlibdeps where it is installed (dpkg-dev).
  # The Emacs start file in /etc is the administrator's to change: a
  # configuration file that an upgrade does not overwrite unasked.
  if(COMPILE_EMACS_START_FILE MATCHES "^/etc/")
    file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles "${COMPILE_EMACS_START_FILE}\n")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)
  endif()
  find_program(COMPILE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(COMPILE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()

include(CPack)
