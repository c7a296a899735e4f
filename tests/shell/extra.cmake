# The driver tests run the real program.
if(TARGET hotel-driver)
  add_dependencies(test_shell hotel-driver)
  target_compile_definitions(test_shell PRIVATE HOTEL_DRIVER="$<TARGET_FILE:hotel-driver>")
endif()
# The desktop runner opens a window on SDL's dummy video driver for a few frames.
if(TARGET hotel-desktop)
  add_test(NAME desktop_smoke COMMAND hotel-desktop --frames 30 --start Policy)
  set_tests_properties(desktop_smoke PROPERTIES TIMEOUT 60
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endif()
