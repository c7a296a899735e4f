# The SDL2_mixer backend, on SDL's dummy audio driver (no sound card needed);
# built with the desktop runner (the sanitizer build leaves both out).
if(HOTEL_BUILD_DESKTOP)
  add_executable(test_platform_sdl ${CMAKE_SOURCE_DIR}/tests/platform/sdl/test_audio_sdl.cpp)
  target_include_directories(test_platform_sdl PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_platform_sdl PRIVATE hotel_engine_sdl GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_platform_sdl PRIVATE HOTEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(test_platform_sdl DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endif()
