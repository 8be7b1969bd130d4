# Compiles a source of one line, `#include "HEADER"`, with the include path a
# layer's own sources get, and checks that the header resolves (EXPECT found)
# or that the compile fails on that very include (EXPECT missing).
#   cmake -DCOMPILER=... -DINCLUDES=dir|dir... -DHEADER=... -DEXPECT=found|missing -DWORK=... -P Probe.cmake
string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags "")
foreach(dir IN LISTS dirs)
  list(APPEND flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")
set(probe "${WORK}/probe.cpp")
file(WRITE "${probe}" "#include \"${HEADER}\"\n")
execute_process(COMMAND "${COMPILER}" -std=c++20 -fsyntax-only ${flags} "${probe}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "." "\\." header_pattern "${HEADER}")
if(EXPECT STREQUAL "missing")
  if(status EQUAL 0)
    message(FATAL_ERROR "${HEADER} resolves: the layer can reach a header it must not use")
  endif()
  # GCC and Clang word it differently; either way the include itself failed.
  if(NOT err MATCHES "${header_pattern}: No such file|'${header_pattern}' file not found")
    message(FATAL_ERROR "the compile failed for another reason:\n${err}")
  endif()
  message(STATUS "refused, as it must be:\n${err}")
else()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HEADER} should resolve for this layer:\n${err}")
  endif()
endif()
