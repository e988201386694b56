# What is installed besides the program, and the packages made of it:
#   Linux:   cmake --workflow --preset pkg    -> build/pkg/syllabra-compile_<version>_<arch>.deb
#   Windows: cmake --workflow --preset mingw  -> build/mingw/syllabra-compile-<version>-windows-x86_64.zip
# The program itself is installed to bin by src/CMakeLists.txt, the editor
# packages by editors/CMakeLists.txt.

# The pages of docs/ that the README links to, shipped beside it in a
# folder docs, so that its links hold.
file(GLOB doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)

if(WIN32)
  # A zip to unpack anywhere: the program in bin, the README at the top.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  # Windows has no man: the manual page goes beside the pages that link to it.
  install(FILES ${doc_pages} ${PROJECT_SOURCE_DIR}/docs/compile.1 DESTINATION docs)
else()
  # The manual page and the changelog compressed as Debian's policy has
  # them (gzip -9n: the same bytes at every build), the copyright beside.
  set(doc_dir share/doc/${COMPILE_PACKAGE_NAME})
  set(compressed)
  foreach(file docs/compile.1 packaging/changelog)
    get_filename_component(name ${file} NAME)
    set(copy ${PROJECT_BINARY_DIR}/compressed/${name})
    add_custom_command(OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${file} ${copy}
      COMMAND gzip -9nf ${copy}
      DEPENDS ${PROJECT_SOURCE_DIR}/${file}
      VERBATIM)
    list(APPEND compressed ${copy}.gz)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${compressed})
  install(FILES ${PROJECT_BINARY_DIR}/compressed/compile.1.gz DESTINATION share/man/man1)
  install(FILES ${PROJECT_BINARY_DIR}/compressed/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
                ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${doc_dir})
  install(FILES ${doc_pages} DESTINATION ${doc_dir}/docs)
  # Read by Debian's package checker alone: in the .deb, not in an install.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION share/lintian/overrides RENAME ${COMPILE_PACKAGE_NAME}
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME ${COMPILE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "K7300/SYLLABRA Exception Compiler Authors")
# The maintainer as packaging/changelog names it too.
set(CPACK_PACKAGE_CONTACT
    "K7300/SYLLABRA Exception Compiler Authors <maintainers@syllabra-compile.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compiler for the pronunciation exception files of the K7300/SYLLABRA synthesizer")
set(CPACK_PACKAGE_DESCRIPTION
    "compile checks the rules of a pronunciation exception source (.EXC),
compiles them and writes the object file (.EXS, .EXH or .EXA) that the
K7300/SYLLABRA text-to-speech synthesizer loads; it also compiles one rule
given on the command line and shows the result. Packages for Vim, Neovim,
Emacs and VS Code come with it.")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${COMPILE_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The editors whose packages it installs, and Emacs 28's language client.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "vim, neovim, emacs | emacs-nox, elpa-eglot")
  # The program is linked statically where the toolchain can, and then
  # needs no other package; where only the C++ runtime is linked in, the C
  # library is found by dpkg-shlibdeps where it is installed (dpkg-dev).
  # The Emacs start file in /etc is the administrator's to change: a
  # configuration file that an upgrade does not overwrite unasked.
  if(COMPILE_EMACS_START_FILE MATCHES "^/etc/")
    file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles "${COMPILE_EMACS_START_FILE}\n")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)
  endif()
  set(CPACK_INSTALL_CMAKE_PROJECTS
      ${PROJECT_BINARY_DIR} ${PROJECT_NAME} Unspecified /
      ${PROJECT_BINARY_DIR} ${PROJECT_NAME} debian /)
  find_program(COMPILE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(COMPILE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()

include(CPack)
