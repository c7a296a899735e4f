if(HOTEL_BUILD_DESKTOP)
  # The session (window, stand-in host, recording) is a library so tests can drive it.
  add_library(hotel_desktop_core STATIC ${CMAKE_SOURCE_DIR}/apps/desktop/DesktopSession.cpp
    ${CMAKE_SOURCE_DIR}/apps/desktop/ScriptRecorder.cpp)
  target_link_libraries(hotel_desktop_core PUBLIC hotel_game hotel_engine_sdl PkgConfig::SDL2)
  target_compile_definitions(hotel_desktop_core PRIVATE HOTEL_HAVE_SDL_AUDIO)
  add_executable(hotel-desktop ${CMAKE_SOURCE_DIR}/apps/desktop/main.cpp)
  target_link_libraries(hotel-desktop PRIVATE hotel_desktop_core)
endif()
