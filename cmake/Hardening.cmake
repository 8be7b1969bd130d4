# The hardening a Debian package is expected to carry, for the programs and
# the code they link: checked buffer functions where the compiler optimises,
# and a read-only relocation table bound at start. Sanitizer and fuzz builds
# bring their own checks.
if(NOT DV_SANITIZE AND NOT DV_FUZZ)
  foreach(dv_target IN ITEMS ${DV_LAYERS} doomvalues make-sample-doom)
    if(TARGET ${dv_target})
      target_compile_options(${dv_target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>"
                                                  "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
      if(NOT WIN32 AND NOT EMSCRIPTEN)  # PE and wasm files have no relocation table to protect this way
        target_link_options(${dv_target} PRIVATE -Wl,-z,relro -Wl,-z,now)
      endif()
    endif()
  endforeach()
endif()
