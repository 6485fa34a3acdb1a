# Installation: headers, the library with a CMake package (find_package
# (glsurface) gives glsurface::glsurface) and a pkg-config file, and on Linux
# the tools and the Python package.
#
# Layout under the prefix:
#   include/glsurface/            glsurface.h, stream_writer.hpp
#   <libdir>/                     libglsurface.so (or bin/glsurface.dll)
#   <libdir>/cmake/glsurface/     glsurfaceConfig.cmake, version file, targets
#   <libdir>/pkgconfig/           glsurface.pc (relocatable: paths from ${pcfiledir})
#   bin/                          glsurface-render, glsurface-dump, glsurface-example-table
#   lib/python3/dist-packages/glsurface/
#                                 the Python package; it finds the library through
#                                 _install_layout.py (a path relative to itself)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(GLSURFACE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/glsurface)

install(TARGETS glsurface EXPORT glsurfaceTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/glsurface DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")
install(EXPORT glsurfaceTargets NAMESPACE glsurface:: DESTINATION ${GLSURFACE_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/glsurfaceConfig.cmake.in
  ${PROJECT_BINARY_DIR}/glsurfaceConfig.cmake INSTALL_DESTINATION ${GLSURFACE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/glsurfaceConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/glsurfaceConfig.cmake ${PROJECT_BINARY_DIR}/glsurfaceConfigVersion.cmake
  DESTINATION ${GLSURFACE_CMAKE_DIR})

if(WIN32)
  return()
endif()

# pkg-config: the prefix is found from the .pc file's own place.
file(RELATIVE_PATH GLSURFACE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
file(RELATIVE_PATH GLSURFACE_PREFIX_TO_LIBDIR /prefix /prefix/${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH GLSURFACE_PREFIX_TO_INCLUDEDIR /prefix /prefix/${CMAKE_INSTALL_INCLUDEDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/glsurface.pc.in ${PROJECT_BINARY_DIR}/glsurface.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/glsurface.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

foreach(tool glsurface-render glsurface-dump glsurface-example-table)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The Python package, with the path from it to the library.
set(GLSURFACE_PYTHON_DIR lib/python3/dist-packages)
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  set(GLSURFACE_PYTHON_TO_LIBDIR ${CMAKE_INSTALL_LIBDIR})
else()
  file(RELATIVE_PATH GLSURFACE_PYTHON_TO_LIBDIR /prefix/${GLSURFACE_PYTHON_DIR}/glsurface
       /prefix/${CMAKE_INSTALL_LIBDIR})
endif()
file(WRITE ${PROJECT_BINARY_DIR}/python-install/_install_layout.py
  "# Written at install time: where the library lies, relative to this package.\n"
  "LIBRARY_DIR = \"${GLSURFACE_PYTHON_TO_LIBDIR}\"\n")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/glsurface DESTINATION ${GLSURFACE_PYTHON_DIR}
  FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/python-install/_install_layout.py
  DESTINATION ${GLSURFACE_PYTHON_DIR}/glsurface)

# Installs this build into a temporary prefix and builds and runs a consumer
# against it through find_package and through pkg-config.
if(GLSURFACE_BUILD_TESTS AND NOT GLSURFACE_SANITIZE)
  add_test(NAME install_consumer
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install-check/check_install.sh ${PROJECT_BINARY_DIR}
            ${CMAKE_CURRENT_LIST_DIR}/install-check)
  set_tests_properties(install_consumer PROPERTIES TIMEOUT 300)
endif()
