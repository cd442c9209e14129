# The installed package used by an outside project (not in sanitizer builds, whose library
# needs the sanitizer runtime at link time).
if(NOT VESCULAN_SANITIZE)
  add_test(NAME InstalledPackage.ConsumerProjectBuildsAndRuns
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_consumer_test.sh ${PROJECT_BINARY_DIR}
            ${VESCULAN_BUILD_RASTER})
  set_tests_properties(InstalledPackage.ConsumerProjectBuildsAndRuns PROPERTIES LABELS install)
endif()
