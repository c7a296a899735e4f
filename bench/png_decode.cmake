pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(bench_png_decode PRIVATE PNG::PNG PkgConfig::SPNG PkgConfig::PIXMAN m)
target_include_directories(bench_png_decode PRIVATE /usr/include/stb)
