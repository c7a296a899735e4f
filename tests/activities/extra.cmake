# The reception script runs the real headless driver.
if(TARGET test_activities AND TARGET hotel-driver)
  add_dependencies(test_activities hotel-driver)
  target_compile_definitions(test_activities PRIVATE HOTEL_DRIVER="$<TARGET_FILE:hotel-driver>")
endif()
