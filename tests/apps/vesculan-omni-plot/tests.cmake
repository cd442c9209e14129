# vesculan-omni-plot: its command line, its file access, and the built tool run on result files.
file(GLOB VESCULAN_PLOT_TOOL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
add_executable(vesculan_plot_tool_tests ${VESCULAN_PLOT_TOOL_TEST_SOURCES}
  ${PROJECT_SOURCE_DIR}/tests/figure/result_file_fixture.cpp)
target_link_libraries(vesculan_plot_tool_tests PRIVATE vesculan_plot_tool vesculan_test_support
  GTest::gtest_main)
target_compile_definitions(vesculan_plot_tool_tests PRIVATE
  VESCULAN_OMNI_PLOT_BINARY="$<TARGET_FILE:vesculan-omni-plot>"
  VESCULAN_PROJECT_VERSION="${PROJECT_VERSION}")
add_dependencies(vesculan_plot_tool_tests vesculan-omni-plot vesculan-omni)
gtest_discover_tests(vesculan_plot_tool_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
