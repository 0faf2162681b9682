# The browser build: dorvex.js, dorvex.wasm and dorvex.data (the preloaded data
# files) beside the page in ${CMAKE_BINARY_DIR}/site, a folder any static file
# host can serve as it is.
set(DORVEX_SITE ${CMAKE_BINARY_DIR}/site)
set(web ${CMAKE_SOURCE_DIR}/hosts/web)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${web}/*.cpp)
add_executable(dorvex ${WEB_SOURCES})
target_link_libraries(dorvex PRIVATE dorvex_game dorvex_machine)
set_target_properties(dorvex PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DORVEX_SITE} SUFFIX .js)

set(data ${DORVEX_NATIVE_BUILD}/data)
target_link_options(dorvex PRIVATE
  # The host's frame function is the one place that yields to the browser.
  -Oz -sASYNCIFY "-sASYNCIFY_IMPORTS=['PageWait','PageYield']"
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','IDBFS','stringToUTF8','UTF8ToString','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_dorvex_key','_dorvex_pad','_dorvex_picker_label','_dorvex_set_view','_dorvex_set_levels','_dorvex_set_fit','_dorvex_clock_micros']"
  "SHELL:--preload-file ${data}/dorvex.tek@/data/dorvex.tek"
  "SHELL:--preload-file ${data}/dorvex.log@/data/dorvex.log"
  "SHELL:--preload-file ${data}/dorvex.mod@/data/dorvex.mod")
set_property(TARGET dorvex APPEND PROPERTY LINK_DEPENDS
  ${data}/dorvex.tek ${data}/dorvex.log ${data}/dorvex.mod)

# The page beside it, then the build id and the list of the site's files.
file(GLOB_RECURSE PAGE_FILES CONFIGURE_DEPENDS ${web}/index.html ${web}/page.js ${web}/page.css
  ${web}/audio-worklet.js ${web}/site/*)
# The icons come from the native build's icon generator.
set(icons ${DORVEX_NATIVE_BUILD}/web-icons)
file(GLOB ICON_FILES CONFIGURE_DEPENDS ${icons}/*.png)
add_custom_target(web_site ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${web} -DSITE=${DORVEX_SITE} -DICONS=${icons} -P ${web}/finish_site.cmake
  DEPENDS dorvex ${PAGE_FILES} ${ICON_FILES} ${web}/finish_site.cmake
  COMMENT "Putting the page, the build id and the file list into ${DORVEX_SITE}")
