# What the built console program loads at run time.
if(BUILD_SHARED_LIBS)
  set(VESCULAN_SHARED_BUILD ON)
else()
  set(VESCULAN_SHARED_BUILD OFF)
endif()
add_test(NAME Linking.ConsoleProgramLoadsNoGdal
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_console_program_libraries.sh
          $<TARGET_FILE:vesculan-omni> ${VESCULAN_SHARED_BUILD})
set_tests_properties(Linking.ConsoleProgramLoadsNoGdal PROPERTIES LABELS unit)
