# Checks that a layer's library calls nothing that takes a descriptor or
# touches a signal: the pure layers turn bytes into keys and answers, and
# whoever owns the terminal feeds them.
#   cmake -DNM=... -DLIBRARY=... -P NoSystem.cmake
execute_process(COMMAND "${NM}" -u "${LIBRARY}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}: ${err}")
endif()
set(calls open openat close read write pread pwrite poll ppoll select pselect ioctl fcntl dup dup2 dup3 pipe pipe2
          isatty tcgetattr tcsetattr tcflush tcgetsid fstat sigaction signal raise kill sigprocmask pthread_sigmask
          sigemptyset sigaddset sigaltstack)
foreach(call IN LISTS calls)
  if(out MATCHES "(^|\n) *U ${call}(@[^\n]*)?\n")
    message(FATAL_ERROR "${LIBRARY} calls ${call}")
  endif()
endforeach()
# Nor anything of the layer that does (its names mangled).
if(out MATCHES "termsig|TerminalInput|TerminalOutput|TerminalModes")
  message(FATAL_ERROR "${LIBRARY} reaches the terminal device's layer")
endif()
