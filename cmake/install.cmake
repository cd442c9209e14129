# Installation: the programs, the library with its public headers, a CMake package and the
# manual page.
include(CMakePackageConfigHelpers)

install(TARGETS vesculan EXPORT VesculanOmniTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The public headers only: include/vesculan/*.hpp.
install(DIRECTORY include/vesculan DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT VesculanOmniTargets NAMESPACE VesculanOmni::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/VesculanOmni)
configure_package_config_file(cmake/VesculanOmniConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VesculanOmniConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/VesculanOmni)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VesculanOmniConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VesculanOmniConfig.cmake
  ${PROJECT_BINARY_DIR}/VesculanOmniConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/VesculanOmni)


# The Python package: the extension module and the pure-Python files, into the Python
# package folder under the prefix (Debian's layout: lib/python3/dist-packages).
if(TARGET vesculan_python_core)
  set(VESCULAN_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE STRING
      "Where the Python package vesculan is installed, under the prefix")
  install(TARGETS vesculan_python_core LIBRARY DESTINATION ${VESCULAN_PYTHON_INSTALL_DIR}/vesculan)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/vesculan/
          DESTINATION ${VESCULAN_PYTHON_INSTALL_DIR}/vesculan
          FILES_MATCHING PATTERN "*.py" PATTERN "*.pyi" PATTERN "py.typed")
endif()
