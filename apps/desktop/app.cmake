if(HOTEL_BUILD_DESKTOP AND TARGET PkgConfig::SDL2)
  # The session (window, stand-in host, recording) is a library so tests can drive it.
  add_library(hotel_desktop_core STATIC ${CMAKE_SOURCE_DIR}/apps/desktop/DesktopSession.cpp
    ${CMAKE_SOURCE_DIR}/apps/desktop/ScriptRecorder.cpp)
  target_link_libraries(hotel_desktop_core PUBLIC hotel_game PkgConfig::SDL2)
  if(TARGET hotel_engine_sdl)
    target_link_libraries(hotel_desktop_core PUBLIC hotel_engine_sdl)
    target_compile_definitions(hotel_desktop_core PRIVATE HOTEL_HAVE_SDL_AUDIO)
  endif()
  add_executable(hotel-desktop ${CMAKE_SOURCE_DIR}/apps/desktop/main.cpp)
  target_link_libraries(hotel-desktop PRIVATE hotel_desktop_core)
endif()
