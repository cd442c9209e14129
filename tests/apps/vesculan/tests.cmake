# The pieces of vesculan that are its own: the result folder read back, its small helpers.
file(GLOB VESCULAN_COMMAND_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
add_executable(vesculan_command_tests ${VESCULAN_COMMAND_TEST_SOURCES})
target_link_libraries(vesculan_command_tests PRIVATE vesculan_command vesculan_test_support
  GTest::gtest_main)
gtest_discover_tests(vesculan_command_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

# The figure vesculan draws of the bundled soil map, rendered in headless Chromium and checked
# like the plot tool's figures.
add_test(NAME cli.browser_render.soil_map
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/figure/render_in_browser.sh
                 $<TARGET_FILE:vesculan-omni-plot> $<TARGET_FILE:figure_png_check>
                 command $<TARGET_FILE:vesculan-cli> ${PROJECT_SOURCE_DIR}/examples/meuse_soil.txt
                 --width 2)
set_tests_properties(cli.browser_render.soil_map PROPERTIES LABELS browser TIMEOUT 120)

# The built command, for the tests of what it reports.
target_compile_definitions(vesculan_command_tests PRIVATE
  VESCULAN_BINARY="$<TARGET_FILE:vesculan-cli>")
add_dependencies(vesculan_command_tests vesculan-cli)
