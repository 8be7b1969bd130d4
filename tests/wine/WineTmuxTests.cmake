# The real doomvalues.exe of a cross build (DV_WINDOWS_BUILD, its build
# directory) driven under wine in tmux panes, from this native build: the
# tmux harness is the one the Linux program's tests use. Every case uses the
# wine prefix of WinePrefix.cmake.
find_program(DV_WINE NAMES wine wine64)
if(NOT DV_WINE)
  message(STATUS "wine not found: the tests of the Windows program in tmux are not registered")
  return()
endif()
foreach(program doomvalues.exe doomvalues-make-sample.exe tests/dvconsoledriver.exe)
  if(NOT EXISTS ${DV_WINDOWS_BUILD}/${program})
    message(FATAL_ERROR "DV_WINDOWS_BUILD has no ${program}: build the cross build first")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/WinePrefix.cmake)

add_executable(dvwinetests wine/wine_tmux_test.cpp support/TestSupport.cpp support/TmuxPane.cpp
                           support/CommandRun.cpp)
target_include_directories(dvwinetests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(dvwinetests PRIVATE dvconsole dvmodel GTest::gtest GTest::gtest_main)
target_compile_definitions(dvwinetests PRIVATE
  DV_WINE="${DV_WINE}"
  DV_WINE_PREFIX="${DV_WINEPREFIX}"
  DV_WINDOWS_EXE="${DV_WINDOWS_BUILD}/doomvalues.exe"
  DV_WINDOWS_SAMPLE_MAKER="${DV_WINDOWS_BUILD}/doomvalues-make-sample.exe"
  DV_WINDOWS_DRIVER="${DV_WINDOWS_BUILD}/tests/dvconsoledriver.exe"
  DV_SAMPLE_MAKER="$<TARGET_FILE:make-sample-doom>"
  DV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
add_dependencies(dvwinetests make-sample-doom)
# One wine at a time: the cases wait on wine's start, which slows when shared.
gtest_discover_tests(dvwinetests DISCOVERY_TIMEOUT 60
  PROPERTIES FIXTURES_REQUIRED wine RESOURCE_LOCK wine TIMEOUT 120)
