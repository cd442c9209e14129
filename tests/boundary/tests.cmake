# The boundary of the layout: the doors (apps/*, python/src) include public headers
# and their own only, and the library targets show their users include/ alone.
set(VESCULAN_LIBRARY_TARGETS vesculan)
if(TARGET vesculan_raster)
  list(APPEND VESCULAN_LIBRARY_TARGETS vesculan_raster)
endif()
set(VESCULAN_LIBRARY_USAGE "")
foreach(target ${VESCULAN_LIBRARY_TARGETS})
  string(APPEND VESCULAN_LIBRARY_USAGE
    "${target}\t$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>\n")
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/boundary/library_usage.txt
  CONTENT "${VESCULAN_LIBRARY_USAGE}")

add_test(NAME Layout.DoorsIncludePublicHeadersAndTheirOwnOnly
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_boundary.py
    --source ${PROJECT_SOURCE_DIR} --usage ${PROJECT_BINARY_DIR}/boundary/library_usage.txt)
add_test(NAME Layout.BoundaryCheckTellsOffendersFromAllowedIncludes
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_boundary_test.py)
set_tests_properties(Layout.DoorsIncludePublicHeadersAndTheirOwnOnly
  Layout.BoundaryCheckTellsOffendersFromAllowedIncludes PROPERTIES LABELS layout)
