# The console reader probe: a small program that reads one typed integer the way the
# console dialogue does, run on a pseudo-terminal by tests/input/console_reader_test.cpp.
add_executable(console_reader_probe ${CMAKE_CURRENT_SOURCE_DIR}/input/console_reader_probe.cpp)
target_link_libraries(console_reader_probe PRIVATE vesculan_run vesculan_internals)
add_dependencies(vesculan_unit_tests console_reader_probe)
target_compile_definitions(vesculan_unit_tests PRIVATE
  CONSOLE_READER_PROBE="$<TARGET_FILE:console_reader_probe>")
