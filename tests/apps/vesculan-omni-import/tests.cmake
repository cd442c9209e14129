# Tests of vesculan-omni-import: its pieces, and the built tool run on rasters the tests write
# through GDAL. A binary of its own, since only these tests link GDAL (through the raster library).
if(TARGET vesculan-omni-import)
  file(GLOB VESCULAN_IMPORT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/raster/*_test.cpp)
  add_executable(vesculan_import_tests ${VESCULAN_IMPORT_TEST_SOURCES})
  target_include_directories(vesculan_import_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(vesculan_import_tests PRIVATE
    vesculan_import_tool vesculan_test_support GDAL::GDAL GTest::gtest_main)
  target_compile_definitions(vesculan_import_tests PRIVATE
    VESCULAN_IMPORT_BINARY="$<TARGET_FILE:vesculan-omni-import>"
    VESCULAN_EXPECTED_VERSION="${PROJECT_VERSION}"
    VESCULAN_BINARY="$<TARGET_FILE:vesculan-cli>")
  add_dependencies(vesculan_import_tests vesculan-omni-import vesculan-omni vesculan-cli)
  gtest_discover_tests(vesculan_import_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS import)
endif()
