# The README's demo, run as `make demo` runs it, into a scratch folder of the build.
add_test(NAME Readme.DemoRunsAsWritten
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_demo.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
set_tests_properties(Readme.DemoRunsAsWritten PROPERTIES LABELS readme)
