# The Debian package, made by CPack from this build, unpacked and played from.
if(TARGET hotel-desktop AND TARGET hotel-driver)
  add_test(NAME package.TheUnpackedPackagePlaysFromItsOwnFiles
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}
            ${CMAKE_BINARY_DIR}/package-test)
  set_tests_properties(package.TheUnpackedPackagePlaysFromItsOwnFiles PROPERTIES TIMEOUT 300)
endif()
