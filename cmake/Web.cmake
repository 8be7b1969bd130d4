# The browser build (emcmake): the program as one script that holds its
# WebAssembly, and the page around it, in <build>/site.
#   index.html      the page (web/index.html)
#   doomvalues.js   the program, with the page's script (web/page.js) after it
#   doomvalues-web.html  the two in one file, the script inline and allowed
#                   by its hash (tools/single_page.py): the page to download
# Waits for a key suspend the program through Asyncify; the program's
# exceptions need the JavaScript exception support (-fexceptions).
foreach(layer IN LISTS DV_LAYERS)
  target_compile_options(${layer} PRIVATE -fexceptions -Os)
endforeach()
target_compile_options(doomvalues PRIVATE -fexceptions -Os)
set(DV_WEB_PAGE ${PROJECT_SOURCE_DIR}/web)
target_link_options(doomvalues PRIVATE
  -fexceptions -Os
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE -sEXPORT_NAME=DoomValues -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sENVIRONMENT=web -sSINGLE_FILE -sFILESYSTEM
  -sEXPORTED_FUNCTIONS=_main,_dv_web_key,_dv_web_sample,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,stringToUTF8
  "SHELL:--extern-post-js ${DV_WEB_PAGE}/page.js")
set_target_properties(doomvalues PROPERTIES SUFFIX .js LINK_DEPENDS ${DV_WEB_PAGE}/page.js)

set(DV_SITE ${CMAKE_BINARY_DIR}/site)
add_custom_command(OUTPUT ${DV_SITE}/index.html ${DV_SITE}/doomvalues.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DV_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${DV_WEB_PAGE}/index.html ${DV_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:doomvalues> ${DV_SITE}/doomvalues.js
  DEPENDS doomvalues ${DV_WEB_PAGE}/index.html)
add_custom_command(OUTPUT ${DV_SITE}/doomvalues-web.html
  COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/single_page.py ${DV_SITE}/index.html ${DV_SITE}/doomvalues.js
          ${DV_SITE}/doomvalues-web.html
  DEPENDS ${DV_SITE}/index.html ${DV_SITE}/doomvalues.js ${PROJECT_SOURCE_DIR}/tools/single_page.py)
add_custom_target(web-page ALL DEPENDS ${DV_SITE}/index.html ${DV_SITE}/doomvalues.js ${DV_SITE}/doomvalues-web.html)
