# Each layer reaches its own headers and those of the layers below it, and an
# include against the directions does not resolve. One case a line:
#   layer  header  found|missing
set(DV_LAYER_CASES
  "dvconsole console/TextConsole.h found"
  "dvconsole editor/Session.h missing"
  "dvconsole model/GameFile.h missing"
  "dvconsole program/Program.h missing"
  "dvconsole platform/memory/MemoryHost.h missing"
  "dvconsole platform/files/FileError.h missing"
  "dvfiles platform/files/FileError.h found"
  "dvfiles model/GameFile.h missing"
  "dvfiles console/Host.h missing"
  "dvmodel model/GameFile.h found"
  "dvmodel console/Host.h missing"
  "dvmodel editor/Session.h missing"
  "dveditor editor/Session.h found"
  "dveditor program/Program.h missing"
  "dveditor patch/PatchText.h missing"
  "dveditor platform/memory/MemoryHost.h missing"
  "dvprogram program/Program.h found"
  "dvprogram patch/PatchText.h missing"
  "dvprogram platform/memory/MemoryHost.h missing"
  "dvmemoryhost platform/memory/MemoryHost.h found"
  "dvmemoryhost editor/Session.h missing"
  "dvmemoryhost model/GameFile.h missing"
  "dvwin32 platform/win32/KeyEvents.h found"
  "dvwin32 editor/Session.h missing"
  "dvwin32 platform/files/FileError.h missing"
  "dvpatch patch/PatchText.h found"
  "dvpatch console/TextConsole.h missing"
  "dvpatch editor/Session.h missing")
if(TARGET dvterminal)
  list(APPEND DV_LAYER_CASES
    "dvterminal platform/terminal/TerminalHost.h found"
    "dvterminal editor/Session.h missing"
    "dvterminal model/GameFile.h missing"
    "dvterminal platform/memory/MemoryHost.h missing")
endif()
if(TARGET dvweb)
  list(APPEND DV_LAYER_CASES
    "dvweb platform/web/BrowserKeys.h found"
    "dvweb console/PcPalette.h found"
    "dvweb editor/Session.h missing"
    "dvweb model/GameFile.h missing"
    "dvweb platform/terminal/TerminalHost.h missing")
endif()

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
