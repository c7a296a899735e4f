# The window's start and its session run the built hotel-desktop and the
# present probe, preloaded; without the desktop runner there is nothing to time.
if(TARGET hotel_desktop_core)
  add_library(hotel_present_probe SHARED ${CMAKE_SOURCE_DIR}/bench/present_probe.c)
  target_link_libraries(hotel_present_probe PRIVATE ${CMAKE_DL_LIBS})
  target_link_libraries(bench_desktop PRIVATE hotel_desktop_core)
  add_dependencies(bench_desktop hotel-desktop hotel_present_probe)
  target_compile_definitions(bench_desktop PRIVATE HOTEL_DESKTOP="$<TARGET_FILE:hotel-desktop>"
    HOTEL_PRESENT_PROBE="$<TARGET_FILE:hotel_present_probe>")
else()
  target_compile_definitions(bench_desktop PRIVATE HOTEL_NO_DESKTOP)
endif()
