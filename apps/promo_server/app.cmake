# promo-server: the local promotion server (cpp-httplib from Debian).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(promo_files STATIC ${CMAKE_SOURCE_DIR}/apps/promo_server/promo_files.cpp)
target_include_directories(promo_files PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(promo_files PUBLIC PkgConfig::HTTPLIB Threads::Threads)
add_executable(promo-server ${CMAKE_SOURCE_DIR}/apps/promo_server/main.cpp)
target_link_libraries(promo-server PRIVATE promo_files)
