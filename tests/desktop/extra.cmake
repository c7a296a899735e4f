# The desktop session on SDL's dummy video driver, replayed by the real headless driver.
if(TARGET hotel_desktop_core AND TARGET hotel-driver)
  add_executable(test_desktop ${CMAKE_SOURCE_DIR}/tests/desktop/sdl/session_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/desktop/sdl/recording_test.cpp)
  target_include_directories(test_desktop PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_desktop PRIVATE hotel_desktop_core GTest::gtest GTest::gtest_main)
  add_dependencies(test_desktop hotel-driver)
  target_compile_definitions(test_desktop PRIVATE HOTEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    HOTEL_DRIVER="$<TARGET_FILE:hotel-driver>")
  gtest_discover_tests(test_desktop DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endif()
