# The programs' shared pieces: the progress line, the counts' test settings, the folder
# operations and the process set-up.
file(GLOB VESCULAN_APPS_COMMON_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
add_executable(vesculan_apps_common_tests ${VESCULAN_APPS_COMMON_TEST_SOURCES})
target_link_libraries(vesculan_apps_common_tests PRIVATE vesculan_apps_common vesculan_test_support
  GTest::gtest_main)
gtest_discover_tests(vesculan_apps_common_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
