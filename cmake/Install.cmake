# Install rules and the Debian package.
#
#   cmake --install build --prefix PREFIX    bin/doomvalues, bin/doomvalues-patch,
#                                           bin/doomvalues-make-sample, share/man/man1/ (the three
#                                           pages), share/doc/doomvalues/
#   cpack --config build/CPackConfig.cmake  doomvalues_<version>_<arch>.deb (man pages and
#                                           changelog gzipped)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackage.cmake)
  return()
endif()
include(GNUInstallDirs)

install(TARGETS doomvalues doomvalues-patch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The stand-in generator gets a name that says which program it belongs to.
install(PROGRAMS $<TARGET_FILE:make-sample-doom>
        DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME doomvalues-make-sample)
install(FILES man/doomvalues.1 man/doomvalues-patch.1 man/doomvalues-make-sample.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The README links into docs/, so the documents keep that layout beside it.
file(GLOB DV_USER_DOCS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.md)
# Notes for developers stay out of the package.
list(FILTER DV_USER_DOCS EXCLUDE REGEX "/(benchmark[^/]*|design)\\.md$")
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${DV_USER_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
foreach(picture IN ITEMS screen.png web.png)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/docs/${picture})
    install(FILES docs/${picture} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
  endif()
endforeach()

# The licence as a machine-readable copyright file, made from LICENSE so
# that the two cannot differ.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE dv_license)
string(FIND "${dv_license}" "Permission is hereby granted" dv_terms_at)
string(SUBSTRING "${dv_license}" ${dv_terms_at} -1 dv_terms)
# The note below the rule is about the web page's font, which no package holds.
string(FIND "${dv_terms}" "\n-----" dv_terms_end)
if(dv_terms_end GREATER 0)
  string(SUBSTRING "${dv_terms}" 0 ${dv_terms_end} dv_terms)
endif()
string(STRIP "${dv_terms}" dv_terms)
string(REPLACE "\n\n" "\n.\n" dv_terms "${dv_terms}")
string(REPLACE "\n" "\n " dv_terms "${dv_terms}")
file(WRITE ${CMAKE_BINARY_DIR}/package/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: doomvalues
Upstream-Contact: doomvalues developers <doomvalues@users.invalid>

Files: *
Copyright: 2026 doomvalues developers
License: Expat
 ${dv_terms}
")
install(FILES ${CMAKE_BINARY_DIR}/package/copyright cmake/package/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})

# install(PROGRAMS) is not covered by install/strip; the package wants both
# binaries stripped. Debian also wants its man pages compressed, which a
# plain install leaves alone (the changelog too): CPack asks for it through
# DV_DEBIAN_PACKAGE below.
install(CODE "set(dv_bindir \"${CMAKE_INSTALL_BINDIR}\")
set(dv_mandir \"${CMAKE_INSTALL_MANDIR}\")
set(dv_docdir \"${CMAKE_INSTALL_DOCDIR}\")
set(dv_strip \"${CMAKE_STRIP}\")
set(dv_objcopy \"${CMAKE_OBJCOPY}\")")
install(CODE [[
  set(dv_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  if(CMAKE_INSTALL_DO_STRIP AND dv_strip)
    execute_process(COMMAND "${dv_strip}" "${dv_root}/${dv_bindir}/doomvalues-make-sample")
  endif()
  if(DV_DEBIAN_PACKAGE)
    # The compilers' notes of who built what; Debian strips them.
    foreach(dv_program IN ITEMS doomvalues doomvalues-patch doomvalues-make-sample)
      execute_process(COMMAND "${dv_objcopy}" --remove-section=.comment "${dv_root}/${dv_bindir}/${dv_program}"
                      RESULT_VARIABLE dv_objcopy_status)
      if(NOT dv_objcopy_status EQUAL 0)
        message(FATAL_ERROR "objcopy of ${dv_program} failed: ${dv_objcopy_status}")
      endif()
    endforeach()
    foreach(dv_file IN ITEMS "${dv_mandir}/man1/doomvalues.1" "${dv_mandir}/man1/doomvalues-make-sample.1"
                              "${dv_mandir}/man1/doomvalues-patch.1"
                              "${dv_docdir}/changelog")
      execute_process(COMMAND gzip -9nf "${dv_root}/${dv_file}" RESULT_VARIABLE dv_gzip)
      if(NOT dv_gzip EQUAL 0)
        message(FATAL_ERROR "gzip of ${dv_file} failed: ${dv_gzip}")
      endif()
    endforeach()
  endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME doomvalues)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "doomvalues developers")
set(CPACK_PACKAGE_CONTACT "doomvalues developers <doomvalues@users.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode editor for the start and ammunition values in DOOM.EXE")
set(CPACK_PACKAGE_DESCRIPTION
  "A full-screen 80x50 text-mode editor for the eleven starting and ammunition\n"
  "values stored at fixed byte positions inside the game executable DOOM.EXE in\n"
  "the current directory, with three presets. It writes at fixed positions into\n"
  "whatever file is named DOOM.EXE: keep a copy. doomvalues-patch shows the\n"
  "values, exports them as a text patch for source ports and imports one.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_CUSTOM_INSTALL_VARIABLES DV_DEBIAN_PACKAGE=ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": that section is for packages that hold a game.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(DV_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DV_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libtinfo6")
endif()
include(CPack)

if(DV_TESTS)
  # The sanitizer build's package is not the one shipped: there only its
  # programs are run; lintian, the metadata and the pages are the plain build's.
  set(dv_deb_checks --programs-only)
  if(NOT DV_SANITIZE)
    set(dv_deb_checks "")
    add_test(NAME man_page_lint
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/check-man.sh
                     ${CMAKE_CURRENT_SOURCE_DIR}/man/doomvalues.1
                     ${CMAKE_CURRENT_SOURCE_DIR}/man/doomvalues-make-sample.1
                     ${CMAKE_CURRENT_SOURCE_DIR}/man/doomvalues-patch.1)
  endif()
  add_test(NAME debian_package
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/check-deb.sh
                   ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${dv_deb_checks})
  set_tests_properties(debian_package PROPERTIES TIMEOUT 180)
endif()
