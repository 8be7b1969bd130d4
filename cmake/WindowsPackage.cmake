# The Windows ZIP: the programs, the README, the licence and the manuals as
# HTML, all in one folder.
#
#   cpack --config build-win/CPackConfig.cmake   doomvalues-<version>-windows-x86_64.zip
install(TARGETS doomvalues doomvalues-patch make-sample-doom RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

find_program(DV_MANDOC mandoc)
if(DV_MANDOC)
  foreach(dv_page IN ITEMS doomvalues doomvalues-patch doomvalues-make-sample)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${dv_page}.html
      COMMAND sh -c "\"$0\" -T html \"$1\" >\"$2\"" ${DV_MANDOC} ${CMAKE_CURRENT_SOURCE_DIR}/man/${dv_page}.1
              ${CMAKE_BINARY_DIR}/${dv_page}.html
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/${dv_page}.1 VERBATIM)
    list(APPEND DV_MANUALS_HTML ${CMAKE_BINARY_DIR}/${dv_page}.html)
  endforeach()
  add_custom_target(manual-html ALL DEPENDS ${DV_MANUALS_HTML})
  install(FILES ${DV_MANUALS_HTML} DESTINATION .)
else()
  message(WARNING "mandoc not found: the ZIP goes without the manuals")
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME doomvalues)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "doomvalues developers")
set(CPACK_PACKAGE_FILE_NAME doomvalues-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES TRUE)
include(CPack)

if(DV_TESTS)
  add_test(NAME windows_zip
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/check-zip.sh ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(windows_zip PROPERTIES TIMEOUT 180)
endif()
