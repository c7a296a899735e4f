if(HOTEL_BUILD_DESKTOP)
  add_executable(hotel-desktop ${CMAKE_SOURCE_DIR}/apps/desktop/main.cpp)
  target_link_libraries(hotel-desktop PRIVATE hotel_game hotel_engine_sdl PkgConfig::SDL2)
endif()
