# The browser build: emscripten's toolchain, the libraries setup-web.sh built
# from Debian's sources, no ports (they download at build time).
option(HOTEL_WEB_SIMD "WebAssembly SIMD (the page falls back to a build without it)" ON)
set(HOTEL_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH "The libraries built for WebAssembly")
set(ENV{PKG_CONFIG_PATH} "${HOTEL_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_LIBDIR} "${HOTEL_WEB_DEPS}/lib/pkgconfig")
list(APPEND CMAKE_FIND_ROOT_PATH "${HOTEL_WEB_DEPS}")
set(HOTEL_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the page is put together")
# POSIX files on emscripten's file system (the page mounts IndexedDB under the writable folder);
# the network through JavaScript; no threads (they need a cross-origin isolated page).
set(HOTEL_SYSTEM posix CACHE STRING "" FORCE)
set(HOTEL_NETWORK web CACHE STRING "" FORCE)
set(HOTEL_THREADS OFF CACHE BOOL "" FORCE)
set(HOTEL_JNI OFF CACHE BOOL "" FORCE)
set(HOTEL_BUILD_TESTS OFF)
set(HOTEL_BUILD_BENCH OFF)
set(HOTEL_BUILD_DESKTOP OFF)
# emscripten finds its JavaScript parser (acorn, from Debian's node-acorn) only through NODE_PATH.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
# clang's notes on code GCC builds cleanly (a constant a template uses, a member only one backend reads).
add_compile_options(-Wno-unused-const-variable -Wno-unused-private-field -Wno-unused-lambda-capture)
if(HOTEL_WEB_SIMD)
  # The pictures' SSE paths too: emscripten turns SSE4.1 intrinsics into WebAssembly SIMD.
  add_compile_options(-msimd128 -msse4.1)
endif()

# The tests: the WebAssembly driver against the native build's, and the page in Debian's Chromium.
set(HOTEL_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH "The native build the web build is compared with")
find_program(HOTEL_NODE node REQUIRED)
enable_testing()
add_test(NAME web_traces COMMAND ${HOTEL_NODE} ${CMAKE_SOURCE_DIR}/tests/web/traces.mjs
  --source ${CMAKE_SOURCE_DIR} --native ${HOTEL_NATIVE_BUILD} --web ${CMAKE_BINARY_DIR})
add_test(NAME web_page COMMAND ${HOTEL_NODE} ${CMAKE_SOURCE_DIR}/tests/web/page.mjs
  --source ${CMAKE_SOURCE_DIR} --native ${HOTEL_NATIVE_BUILD} --web ${CMAKE_BINARY_DIR})
set_tests_properties(web_traces web_page PROPERTIES TIMEOUT 900)
set_tests_properties(web_page PROPERTIES SKIP_RETURN_CODE 77)

function(hotel_web_programs)
  set(common -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
    --js-library ${CMAKE_SOURCE_DIR}/engine/platform/web/bridge.js)
  # The driver under Node: the real disk (traces, captures, the writable folder), the same options.
  add_executable(hotel-driver ${CMAKE_SOURCE_DIR}/apps/driver/main.cpp)
  target_link_libraries(hotel-driver PRIVATE hotel_game)
  target_link_options(hotel-driver PRIVATE ${common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  set_target_properties(hotel-driver PROPERTIES SUFFIX .js
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/engine/platform/web/bridge.js)

  # The frames bench/run.sh times beside the native build's (under Node; built in both trees).
  add_executable(bench-web ${CMAKE_SOURCE_DIR}/bench/web_frames.cpp)
  target_link_libraries(bench-web PRIVATE hotel_game)
  target_compile_definitions(bench-web PRIVATE HOTEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_options(bench-web PRIVATE ${common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  set_target_properties(bench-web PROPERTIES SUFFIX .js)

  # The page's program, in site/: hotel.js + hotel.wasm (SIMD), hotel-nosimd.* (a second tree).
  set(site ${HOTEL_WEB_SITE})
  add_executable(hotel-page ${CMAKE_SOURCE_DIR}/apps/web/main.cpp)
  target_link_libraries(hotel-page PRIVATE hotel_game)
  target_link_options(hotel-page PRIVATE ${common} -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sMODULARIZE=0 -sEXIT_RUNTIME=0 -sEXPORTED_RUNTIME_METHODS=FS,ENV,UTF8ToString,stringToUTF8,lengthBytesUTF8,addRunDependency,removeRunDependency -sEXPORTED_FUNCTIONS=_main,_malloc,_free)
  if(HOTEL_WEB_SIMD)
    set(page_name hotel)
  else()
    set(page_name hotel-nosimd)
  endif()
  set_target_properties(hotel-page PROPERTIES OUTPUT_NAME ${page_name} SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${site}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/engine/platform/web/bridge.js)
  if(NOT HOTEL_WEB_SIMD)
    return()
  endif()

  # The game's files as packages the page downloads (emscripten's file packager): the
  # app's own (English) in one, each language's folder in one of its own, fetched
  # only by a browser that asks for that language.
  set(packer ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py)
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  add_custom_command(OUTPUT ${site}/hotel.data ${site}/hotel-data.js
    COMMAND ${packer} ${site}/hotel.data --preload ${CMAKE_SOURCE_DIR}/assets@/assets
      --exclude "${CMAKE_SOURCE_DIR}/assets/lang" "${CMAKE_SOURCE_DIR}/assets/lang/*" --js-output=${site}/hotel-data.js --no-node
    DEPENDS ${asset_files} COMMENT "Packing the game's files for the page")
  file(GLOB lang_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/lang/*)
  set(packages ${site}/hotel.data)
  set(codes)
  foreach(dir ${lang_dirs})
    if(IS_DIRECTORY ${dir})
      get_filename_component(code ${dir} NAME)
      file(GLOB_RECURSE lang_files CONFIGURE_DEPENDS ${dir}/*)
      add_custom_command(OUTPUT ${site}/hotel-lang-${code}.data ${site}/hotel-lang-${code}.js
        COMMAND ${packer} ${site}/hotel-lang-${code}.data --preload ${dir}@/assets/lang/${code}
          --js-output=${site}/hotel-lang-${code}.js --no-node
        DEPENDS ${lang_files} COMMENT "Packing the ${code} language for the page")
      list(APPEND packages ${site}/hotel-lang-${code}.data)
      list(APPEND codes "\"${code}\"")
    endif()
  endforeach()
  list(JOIN codes ", " codes)
  file(CONFIGURE OUTPUT ${site}/languages.js CONTENT "window.hotelLanguages = [${codes}];\n")
  file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/*.css)
  set(copied)
  foreach(f ${page_files})
    get_filename_component(n ${f} NAME)
    add_custom_command(OUTPUT ${site}/${n} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${site}/${n} DEPENDS ${f})
    list(APPEND copied ${site}/${n})
  endforeach()
  # The same program without SIMD, for browsers that lack it.
  include(ExternalProject)
  ExternalProject_Add(hotel-page-nosimd SOURCE_DIR ${CMAKE_SOURCE_DIR} BINARY_DIR ${CMAKE_BINARY_DIR}/nosimd
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE} -DHOTEL_WEB_SIMD=OFF -DHOTEL_WEB_DEPS=${HOTEL_WEB_DEPS}
      -DHOTEL_WEB_SITE=${site}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR}/nosimd --target hotel-page bench-web
    INSTALL_COMMAND "" BUILD_ALWAYS ON USES_TERMINAL_BUILD ON)
  add_custom_target(site ALL DEPENDS ${packages} ${copied} hotel-page hotel-page-nosimd)
endfunction()
