# The desktop Java host: javac builds host/java into <build>/java, and its
# DesktopHost drives libhotel.so through the runner's entry points, which
# live in the library beside the JNI entry (one bridge, one director).
target_sources(hotel PRIVATE ${CMAKE_SOURCE_DIR}/apps/java_host/desktop_runner.cpp)

find_package(Java REQUIRED COMPONENTS Runtime Development)
file(GLOB_RECURSE hotel_java_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/java/*.java)
set(hotel_java_out ${CMAKE_BINARY_DIR}/java)
add_custom_command(OUTPUT ${hotel_java_out}/.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${hotel_java_out}
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${hotel_java_out} ${hotel_java_src}
  COMMAND ${CMAKE_COMMAND} -E touch ${hotel_java_out}/.stamp
  DEPENDS ${hotel_java_src}
  COMMENT "javac host/java")
add_custom_target(hotel_java ALL DEPENDS ${hotel_java_out}/.stamp)
