# The monkey plays against the promotion server's route in process.
if(TARGET test_monkey AND TARGET promo_files)
  target_link_libraries(test_monkey PRIVATE promo_files)
endif()
