# The Windows tests, run under wine from the cross build's CTest: the suite in
# one wine process, and the real doomvalues.exe driven in an 80 by 50 tmux pane.
# Every test uses the build's own wine prefix, made once by the fixture.
if(NOT DV_WINE)
  message(STATUS "wine not found: the Windows tests are built but not run")
  return()
endif()
find_program(DV_WINEBOOT wineboot)
find_package(Python3 COMPONENTS Interpreter REQUIRED)

set(DV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(DV_WINE_ENV WINEPREFIX=${DV_WINEPREFIX} WINEDEBUG=-all)

add_test(NAME wine_prefix COMMAND ${CMAKE_COMMAND} -E env ${DV_WINE_ENV} ${DV_WINEBOOT} -i)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 240)

add_test(NAME wine_suite COMMAND ${DV_WINE} $<TARGET_FILE:dvtests> --gtest_brief=1)
set_tests_properties(wine_suite PROPERTIES ENVIRONMENT "${DV_WINE_ENV}" FIXTURES_REQUIRED wine RESOURCE_LOCK wine TIMEOUT 600)

set(DV_WINE_TMUX_CASES main_screen one_edit_saved preset_discarded esc_unchanged no_doom_exe
                       second_copy_refused ctrl_c_in_dialog small_pane_refused)
foreach(case IN LISTS DV_WINE_TMUX_CASES)
  add_test(NAME wine_tmux_${case}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/wine/wine_tmux_test.py ${case}
                   --exe $<TARGET_FILE:doomvalues> --sample-maker $<TARGET_FILE:make-sample-doom>
                   --golden ${CMAKE_CURRENT_SOURCE_DIR}/data/main_screen_sample.txt)
  set_tests_properties(wine_tmux_${case} PROPERTIES
    ENVIRONMENT "${DV_WINE_ENV};DV_WINE=${DV_WINE}" FIXTURES_REQUIRED wine RESOURCE_LOCK wine TIMEOUT 120 SKIP_RETURN_CODE 77)
endforeach()
