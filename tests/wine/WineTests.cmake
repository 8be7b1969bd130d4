# The Windows tests run under wine from the cross build's CTest: the suite in
# one wine process, in the wine prefix of WinePrefix.cmake. The real
# doomvalues.exe in tmux panes is driven from a native build given this
# build's directory (DV_WINDOWS_BUILD; see WineTmuxTests.cmake).
if(NOT DV_WINE)
  message(STATUS "wine not found: the Windows tests are built but not run")
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/WinePrefix.cmake)
set(DV_WINE_ENV WINEPREFIX=${DV_WINEPREFIX} WINEDEBUG=-all)

add_test(NAME wine_suite COMMAND ${DV_WINE} $<TARGET_FILE:dvtests> --gtest_brief=1)
set_tests_properties(wine_suite PROPERTIES ENVIRONMENT "${DV_WINE_ENV}" FIXTURES_REQUIRED wine RESOURCE_LOCK wine TIMEOUT 600)
