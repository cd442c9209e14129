# The library's sources inside an outside project (add_subdirectory). Not in sanitizer
# builds: the outside build is a plain one of its own.
if(NOT VESCULAN_SANITIZE)
  add_test(NAME Subproject.OutsideProjectBuildsAndLinksWithoutTests
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_subproject_test.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(Subproject.OutsideProjectBuildsAndLinksWithoutTests PROPERTIES
    LABELS install TIMEOUT 1800)  # it builds the library once more
endif()
