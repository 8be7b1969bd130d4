# Each layer reaches its own headers and those of the layers below it, and an
# include against the directions does not resolve. Every ordered pair of
# layers is a case: the first layer's sources include one header of the
# second. One layer a line:
#   layer  header  the layers below it (that it may reach)
set(DV_LAYER_TABLE
  "dvtext text/Utf8.h"
  "dvconsole console/Host.h dvtext"
  "dvposix platform/posix/SignalSets.h"
  "dvfiles platform/files/FileError.h dvposix"
  "dvmodel model/GameFile.h dvfiles"
  "dveditor editor/Session.h dvconsole dvmodel dvfiles dvtext"
  "dvprogram program/Program.h dveditor dvconsole dvmodel dvfiles dvtext"
  "dvmemoryhost platform/memory/MemoryHost.h dvconsole dvtext"
  "dvwin32 platform/win32/KeyEvents.h dvconsole dvtext"
  "dvsample sample/SampleFile.h"
  "dvweb platform/web/BrowserKeys.h dvconsole dvsample dvtext"
  "dvtermkeys platform/terminal/keys/KeyDecoder.h dvconsole dvtext"
  "dvtermdevice platform/terminal/device/TerminalModes.h dvtermkeys dvconsole dvposix dvtext"
  "dvtermscreen platform/terminal/screen/Terminfo.h dvtermdevice dvtermkeys dvconsole dvtext"
  "dvterminal platform/terminal/TerminalHost.h dvtermscreen dvtermdevice dvtermkeys dvconsole dvtext"
  "dvpatch patch/PatchText.h dvmodel dvfiles dvtext")

set(DV_LAYER_CASES "")
foreach(row IN LISTS DV_LAYER_TABLE)
  separate_arguments(fields UNIX_COMMAND "${row}")
  list(POP_FRONT fields layer)
  list(POP_FRONT fields ignored)
  if(NOT TARGET ${layer})
    continue()
  endif()
  foreach(other IN LISTS DV_LAYER_TABLE)
    separate_arguments(target_fields UNIX_COMMAND "${other}")
    list(GET target_fields 0 target)
    list(GET target_fields 1 header)
    if(NOT TARGET ${target})
      continue()
    endif()
    if(target STREQUAL layer OR target IN_LIST fields)
      list(APPEND DV_LAYER_CASES "${layer} ${header} found")
    else()
      list(APPEND DV_LAYER_CASES "${layer} ${header} missing")
    endif()
  endforeach()
endforeach()

foreach(case IN LISTS DV_LAYER_CASES)
  separate_arguments(fields UNIX_COMMAND "${case}")
  list(GET fields 0 layer)
  list(GET fields 1 header)
  list(GET fields 2 expect)
  string(MAKE_C_IDENTIFIER "${layer}_${header}" work)
  add_test(NAME layers/${layer}/${expect}/${header}
           COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER}
                   "-DINCLUDES=$<JOIN:$<TARGET_PROPERTY:${layer},INCLUDE_DIRECTORIES>,|>"
                   -DHEADER=${header} -DEXPECT=${expect} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/layers/${work}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/layers/Probe.cmake)
endforeach()

# The terminal's key layer reaches no descriptor or signal, not even through
# a system header it may include.
if(TARGET dvtermkeys)
  add_test(NAME layers/dvtermkeys/calls-no-system
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:dvtermkeys>
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/layers/NoSystem.cmake)
  # The same check on the device layer, which does: the check can fail.
  add_test(NAME layers/dvtermdevice/calls-the-system
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:dvtermdevice>
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/layers/NoSystem.cmake)
  set_tests_properties(layers/dvtermdevice/calls-the-system PROPERTIES WILL_FAIL TRUE)
endif()
