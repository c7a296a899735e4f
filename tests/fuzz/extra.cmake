# The fuzz targets built and run as fuzz/run_fuzz.sh builds and runs them (a
# fixed number of executions from a fixed seed), so a fuzz build that breaks
# fails the suite. Once, in the normal build: the targets carry their own sanitizers.
if(NOT HOTEL_SANITIZE)
  add_test(NAME fuzz.TargetsBuildAndRun
    COMMAND bash -c "fuzz/run_fuzz.sh envelope && fuzz/run_fuzz.sh promotion"
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(fuzz.TargetsBuildAndRun PROPERTIES TIMEOUT 900
    ENVIRONMENT "HOTEL_FUZZ_BUILD=${CMAKE_BINARY_DIR}/fuzz;HOTEL_FUZZ_RUNS=3000;HOTEL_FUZZ_JOBS=2")
endif()
