# The panel tests run the real promotion server's route in process; the
# committed scripts run the real headless driver.
if(TARGET test_frontend AND TARGET promo_files)
  target_link_libraries(test_frontend PRIVATE promo_files)
endif()
if(TARGET test_frontend AND TARGET hotel-driver)
  add_dependencies(test_frontend hotel-driver)
  target_compile_definitions(test_frontend PRIVATE HOTEL_DRIVER="$<TARGET_FILE:hotel-driver>")
endif()
