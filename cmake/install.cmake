# Installation: the programs, the library with its public headers, a CMake package and the
# manual page.
include(CMakePackageConfigHelpers)

set(VESCULAN_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesculan)
set(VESCULAN_FORMER_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VesculanOmni)

set(VESCULAN_INSTALLED_LIBRARIES vesculan)
if(TARGET vesculan_raster)
  list(APPEND VESCULAN_INSTALLED_LIBRARIES vesculan_raster)
endif()
install(TARGETS ${VESCULAN_INSTALLED_LIBRARIES} EXPORT vesculanTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The public headers only: include/vesculan/*.hpp.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vesculan DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The package vesculan, relocatable: its files name the prefix relative to themselves and
# find the dependencies again.
install(EXPORT vesculanTargets NAMESPACE vesculan:: DESTINATION ${VESCULAN_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vesculanConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vesculanConfig.cmake
  INSTALL_DESTINATION ${VESCULAN_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vesculanConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vesculanConfig.cmake
  ${PROJECT_BINARY_DIR}/vesculanConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/FindFFTW3.cmake
  DESTINATION ${VESCULAN_PACKAGE_DIR})

# The former name, VesculanOmni, as a package that loads vesculan.
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VesculanOmniConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VesculanOmniConfig.cmake
  INSTALL_DESTINATION ${VESCULAN_FORMER_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VesculanOmniConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VesculanOmniConfig.cmake
  ${PROJECT_BINARY_DIR}/VesculanOmniConfigVersion.cmake
  DESTINATION ${VESCULAN_FORMER_PACKAGE_DIR})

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

# With shared libraries, the installed programs and module find them relative to themselves,
# wherever the prefix is moved.
if(BUILD_SHARED_LIBS)
  # The raster library finds the core beside itself.
  if(TARGET vesculan_raster)
    set_property(TARGET vesculan_raster PROPERTY INSTALL_RPATH "$ORIGIN")
  endif()
  foreach(program vesculan-omni vesculan-cli vesculan-omni-plot vesculan-omni-import)
    if(TARGET ${program})
      set_property(TARGET ${program} PROPERTY INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
    endif()
  endforeach()
  if(TARGET vesculan_python_core)
    file(RELATIVE_PATH python_to_libraries /${VESCULAN_PYTHON_INSTALL_DIR}/vesculan
         /${CMAKE_INSTALL_LIBDIR})
    set_property(TARGET vesculan_python_core PROPERTY INSTALL_RPATH "$ORIGIN/${python_to_libraries}")
  endif()
endif()
