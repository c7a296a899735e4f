# The promotion tests run the real promotion server's route in process.
if(TARGET test_promotion AND TARGET promo_files)
  target_link_libraries(test_promotion PRIVATE promo_files)
  add_dependencies(test_promotion promo-server)
  target_compile_definitions(test_promotion PRIVATE HOTEL_PROMO_SERVER_BIN="$<TARGET_FILE:promo-server>")
endif()
# The committed driver scripts run the real headless driver.
if(TARGET test_promotion AND TARGET hotel-driver)
  add_dependencies(test_promotion hotel-driver)
  target_compile_definitions(test_promotion PRIVATE HOTEL_DRIVER="$<TARGET_FILE:hotel-driver>")
endif()
