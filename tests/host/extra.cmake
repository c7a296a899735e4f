if(TARGET hotel)
  # The JNI test runs host/java (built by apps/java_host) on a real JVM against
  # the built libhotel.so; this library plays the game's side inside its bridge.
  add_library(hotel_jniprobe SHARED ${CMAKE_SOURCE_DIR}/tests/host/probe/jni_probe.cpp)
  target_include_directories(hotel_jniprobe PRIVATE ${CMAKE_SOURCE_DIR} ${JNI_INCLUDE_DIRS})
  target_link_libraries(hotel_jniprobe PRIVATE hotel)
  add_dependencies(hotel_jniprobe hotel_java)

  set(java_env "")
  if(HOTEL_SANITIZE)
    # The JVM is not instrumented: the runtime must come first, and the JVM
    # uses SIGSEGV itself.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
      OUTPUT_VARIABLE asan_lib OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(java_env "LD_PRELOAD=${asan_lib}" "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1")
  endif()
  add_test(NAME host.JniBridgeThroughJvm
    COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni -Djava.library.path=$<TARGET_FILE_DIR:hotel>
            -cp ${hotel_java_out} net.vizuvuduvizudovare.Marivelle.test.JniBridgeTest)
  set_tests_properties(host.JniBridgeThroughJvm PROPERTIES TIMEOUT 120 ENVIRONMENT "${java_env}")
  add_test(NAME host.DesktopHostRefusesBadInputBeforeLaunch
    COMMAND ${CMAKE_SOURCE_DIR}/tests/host/desktop_host_args.sh ${Java_JAVA_EXECUTABLE} $<TARGET_FILE_DIR:hotel>
            ${hotel_java_out} ${CMAKE_BINARY_DIR}/desktop-host-args)
  set_tests_properties(host.DesktopHostRefusesBadInputBeforeLaunch PROPERTIES TIMEOUT 120 ENVIRONMENT "${java_env}")
  add_test(NAME host.DesktopHostSpeaksTheJvmsLanguage
    COMMAND ${CMAKE_SOURCE_DIR}/tests/host/desktop_host_lang.sh ${Java_JAVA_EXECUTABLE} $<TARGET_FILE_DIR:hotel>
            ${hotel_java_out} ${CMAKE_BINARY_DIR}/desktop-host-lang)
  set_tests_properties(host.DesktopHostSpeaksTheJvmsLanguage PROPERTIES TIMEOUT 120 ENVIRONMENT "${java_env}")
endif()

# Fuzz seeds too big to keep in the repository, for the corpus test.
string(REPEAT "a" 1048576 hotel_mb)
file(WRITE ${CMAKE_BINARY_DIR}/fuzz-corpus/huge_string
  "{\"calling_method_name\":\"returnFromAD\",\"calling_method_params\":{\"s\":\"${hotel_mb}\"}}")
file(WRITE ${CMAKE_BINARY_DIR}/fuzz-corpus/huge_name
  "{\"calling_method_name\":\"${hotel_mb}\",\"calling_method_params\":{\"bundleid\":\"90\"}}")
unset(hotel_mb)

# "savePhoto" from the photo scene into the desktop Java host's gallery.
if(TARGET hotel_java)
  add_test(NAME host.GalleryThroughJvm
    COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni -Djava.library.path=$<TARGET_FILE_DIR:hotel>
            -cp ${hotel_java_out} net.vizuvuduvizudovare.Marivelle.test.GalleryTest)
  set_tests_properties(host.GalleryThroughJvm PROPERTIES TIMEOUT 120 ENVIRONMENT "${java_env}")
endif()
