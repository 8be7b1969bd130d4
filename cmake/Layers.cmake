# One static library per layer. A layer's headers are reachable only through
# its own include root in the build tree (links to the sources), and a library
# sees the roots of the layers it links and nothing else: with no include path
# onto src/, an include against the layer directions does not resolve.
set(DV_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(DV_LAYERS "")

# dv_layer(<name> HEADERS <globs> SOURCES <globs> [USES <layers>] [USES_PRIVATELY <layers>])
# An entry point (main.cpp) is never part of a layer.
function(dv_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "" "HEADERS;SOURCES;USES;USES_PRIVATELY")
  set(root ${DV_INCLUDE_ROOT}/${name})
  file(GLOB headers CONFIGURE_DEPENDS ${L_HEADERS})
  file(GLOB sources CONFIGURE_DEPENDS ${L_SOURCES})
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  # Headers removed or moved since the last run must not linger.
  file(REMOVE_RECURSE ${root})
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${header})
    get_filename_component(dir ${root}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${header} ${root}/${rel} SYMBOLIC COPY_ON_ERROR)
  endforeach()
  file(MAKE_DIRECTORY ${root})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${L_USES} PRIVATE ${L_USES_PRIVATELY})
  set(DV_LAYERS ${DV_LAYERS} ${name} PARENT_SCOPE)
endfunction()
