# The browser build: emscripten's toolchain, the libraries setup-web.sh built
# from Debian's sources, no ports (they download at build time).
option(HOTEL_WEB_SIMD "WebAssembly SIMD (the page falls back to a build without it)" ON)
set(HOTEL_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH "The libraries built for WebAssembly")
set(ENV{PKG_CONFIG_PATH} "${HOTEL_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_LIBDIR} "${HOTEL_WEB_DEPS}/lib/pkgconfig")
list(APPEND CMAKE_FIND_ROOT_PATH "${HOTEL_WEB_DEPS}")
set(HOTEL_BUILD_TESTS OFF)
set(HOTEL_BUILD_BENCH OFF)
set(HOTEL_BUILD_DESKTOP OFF)
# clang's notes on code GCC builds cleanly (a constant a template uses, a member only one backend reads).
add_compile_options(-Wno-unused-const-variable -Wno-unused-private-field -Wno-unused-lambda-capture)
if(HOTEL_WEB_SIMD)
  add_compile_options(-msimd128)
endif()

function(hotel_web_programs)
  set(common -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
    --js-library ${CMAKE_SOURCE_DIR}/engine/platform/web/bridge.js)
  # The driver under Node: the real disk (traces, captures, the writable folder), the same options.
  add_executable(hotel-driver ${CMAKE_SOURCE_DIR}/apps/driver/main.cpp)
  target_link_libraries(hotel-driver PRIVATE hotel_game)
  target_link_options(hotel-driver PRIVATE ${common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  set_target_properties(hotel-driver PROPERTIES SUFFIX .js
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/engine/platform/web/bridge.js)
endfunction()
