# The browser build's libraries: libxmp, libpng and zlib built with emcc into
# DORVEX_WEB_PREFIX (tools/dev/build_web_deps.sh); no SDL, no threads. The face
# maker and the data files come from a native build in DORVEX_NATIVE_BUILD.
set(DORVEX_WEB_PREFIX "" CACHE PATH "Prefix with libxmp, libpng and zlib built by tools/dev/build_web_deps.sh")
set(DORVEX_NATIVE_BUILD "" CACHE PATH "A native build directory (its make_face and data/)")
if(NOT EXISTS "${DORVEX_WEB_PREFIX}/lib/libxmp.a")
  message(FATAL_ERROR "DORVEX_WEB_PREFIX must name the prefix made by tools/dev/build_web_deps.sh")
endif()
if(NOT EXISTS "${DORVEX_NATIVE_BUILD}/data/dorvex.tek" OR NOT EXISTS "${DORVEX_NATIVE_BUILD}/tools/make_face")
  message(FATAL_ERROR "DORVEX_NATIVE_BUILD must name a built native build directory")
endif()

add_library(PkgConfig::XMP INTERFACE IMPORTED)
target_include_directories(PkgConfig::XMP INTERFACE ${DORVEX_WEB_PREFIX}/include)
target_link_libraries(PkgConfig::XMP INTERFACE ${DORVEX_WEB_PREFIX}/lib/libxmp.a)
# Without it <xmp.h> includes <emscripten.h> inside its extern "C".
target_compile_definitions(PkgConfig::XMP INTERFACE XMP_SYM_VISIBILITY)

add_library(PNG::PNG INTERFACE IMPORTED)
target_include_directories(PNG::PNG INTERFACE ${DORVEX_WEB_PREFIX}/include)
target_link_libraries(PNG::PNG INTERFACE ${DORVEX_WEB_PREFIX}/lib/libpng16.a ${DORVEX_WEB_PREFIX}/lib/libz.a)

add_library(Threads::Threads INTERFACE IMPORTED)

add_executable(make_face IMPORTED)
set_target_properties(make_face PROPERTIES IMPORTED_LOCATION ${DORVEX_NATIVE_BUILD}/tools/make_face)

# Smallest code: the page's download counts more than the speed, which the
# game needs little of (about 3 % of a core in the main menu either way).
add_compile_options(-Oz)
# Except where the frame is composed and the fitted view resampled, every
# frame something changes: fast code there, at a few KB.
set_source_files_properties(${CMAKE_SOURCE_DIR}/hosts/common/frame_composer.cpp
  ${CMAKE_SOURCE_DIR}/hosts/common/fit_scale.cpp PROPERTIES COMPILE_OPTIONS -O2)
# And the sound's resampler, which runs for every sample: at -Oz it took
# 10-12 ms of a core per second of sound under Node.js, at -O3 3.8-4.3 ms.
set_source_files_properties(${CMAKE_SOURCE_DIR}/hosts/common/audio/drift_resampler.cpp PROPERTIES COMPILE_OPTIONS -O3)
