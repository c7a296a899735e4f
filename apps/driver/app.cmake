add_executable(hotel-driver ${CMAKE_SOURCE_DIR}/apps/driver/main.cpp)
target_link_libraries(hotel-driver PRIVATE hotel_game)
