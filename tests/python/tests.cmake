# The Python package's tests (pytest) on the module as built. Left out of sanitizer builds:
# an extension built with AddressSanitizer cannot be loaded by an interpreter built without
# it (short of preloading the runtime).
if(TARGET vesculan_python_core AND NOT VESCULAN_SANITIZE)
  add_test(NAME python.pytest
           COMMAND ${Python3_EXECUTABLE} -m pytest ${CMAKE_CURRENT_LIST_DIR}
                    -q -p no:cacheprovider)
  # The whole suite in one test, Dask clusters included: minutes on a machine of two cores.
  set_tests_properties(python.pytest PROPERTIES
    LABELS python
    TIMEOUT 1800
    ENVIRONMENT "PYTHONPATH=${PROJECT_BINARY_DIR}/python;VESCULAN_OMNI_BINARY=$<TARGET_FILE:vesculan-omni>;VESCULAN_COMMAND_BINARY=$<TARGET_FILE:vesculan-cli>;PYTHONDONTWRITEBYTECODE=1")
endif()
