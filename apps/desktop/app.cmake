include(GNUInstallDirs)
# From where the programs are installed to their assets (GameRunner looks there first).
file(RELATIVE_PATH hotel_installed_assets ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/hotel/assets)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/game/app/GameRunner.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS HOTEL_INSTALLED_ASSETS="${hotel_installed_assets}")

if(HOTEL_BUILD_DESKTOP)
  # The session (window, stand-in host, recording) is a library so tests can drive it.
  add_library(hotel_desktop_core STATIC ${CMAKE_SOURCE_DIR}/apps/desktop/DesktopSession.cpp
    ${CMAKE_SOURCE_DIR}/apps/desktop/ScriptRecorder.cpp)
  target_link_libraries(hotel_desktop_core PUBLIC hotel_game hotel_engine_sdl PkgConfig::SDL2)
  target_compile_definitions(hotel_desktop_core PRIVATE HOTEL_HAVE_SDL_AUDIO)
  add_executable(hotel-desktop ${CMAKE_SOURCE_DIR}/apps/desktop/main.cpp)
  target_link_libraries(hotel-desktop PRIVATE hotel_desktop_core)
endif()

# --- installing -------------------------------------------------------------
# `cmake --install build --prefix P` puts the game under P: the window as
# "hotel" (and hotel-desktop), the headless driver and its demo, the assets
# in share/hotel, a desktop entry, an icon and AppStream metadata. The
# programs find the assets beside them from there (GameRunner), so a moved or
# unpacked copy plays from its own files. `cpack --config build/CPackConfig.cmake`
# makes the Debian package of it.
if(HOTEL_BUILD_DESKTOP)
  set(HOTEL_VERSION 1.0.0)
  set(hotel_app_id net.vizuvuduvizudovare.Marivelle)
  install(TARGETS hotel-desktop hotel-driver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
  file(CREATE_LINK hotel-desktop ${CMAKE_BINARY_DIR}/install/hotel SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/install/hotel DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/hotel/assets)
  install(FILES ${CMAKE_SOURCE_DIR}/apps/driver/demo.script DESTINATION ${CMAKE_INSTALL_DATADIR}/hotel)
  install(FILES ${CMAKE_SOURCE_DIR}/apps/desktop/data/${hotel_app_id}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/apps/desktop/data/${hotel_app_id}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
  configure_file(${CMAKE_SOURCE_DIR}/apps/desktop/data/${hotel_app_id}.metainfo.xml
                 ${CMAKE_BINARY_DIR}/install/${hotel_app_id}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/install/${hotel_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME hotel)
  set(CPACK_PACKAGE_VERSION ${HOTEL_VERSION})
  set(CPACK_PACKAGE_VENDOR "Quellon Development")
  set(CPACK_PACKAGE_CONTACT "Quellon Development <games@quellon.example>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "children's hotel game")
  set(CPACK_PACKAGE_DESCRIPTION "Check a boy and a girl in at the reception, clean their room, the washroom,
the dining hall and the pool, decorate the room and take a photo of it.")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  # The libraries the programs link, as dpkg-shlibdeps finds them (SDL2, SDL2_mixer, curl, ...).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quellon.example/")
  include(CPack)
endif()
