# The wine prefix the Windows tests run in: the build's own, made once by the
# fixture, or one made beforehand and given as DV_WINE_PREFIX, which the
# builds of one test run share (making one costs seconds of wine's start-up).
set(DV_WINE_PREFIX "" CACHE PATH "A wine prefix made beforehand (wineboot -i), used as it is")
if(DV_WINE_PREFIX)
  set(DV_WINEPREFIX ${DV_WINE_PREFIX})
  add_test(NAME wine_prefix COMMAND test -f ${DV_WINEPREFIX}/system.reg)
else()
  find_program(DV_WINEBOOT wineboot)
  set(DV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  add_test(NAME wine_prefix COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${DV_WINEPREFIX} WINEDEBUG=-all ${DV_WINEBOOT} -i)
endif()
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 240)
