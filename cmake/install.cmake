# Installation: headers, the library with a CMake package (find_package
# (glsurface) gives glsurface::glsurface) and a pkg-config file, and on Linux
# the tools and the Python package.
#
# Layout under the prefix:
#   include/glsurface/            glsurface.h, stream_format.h, stream_writer.hpp,
#                                 stream_writer.h (C)
#   <libdir>/                     libglsurface.so (or bin/glsurface.dll; with
#                                 GLSURFACE_SHARED OFF libglsurface.a)
#   <libdir>/cmake/glsurface/     glsurfaceConfig.cmake, version file, targets
#   <libdir>/pkgconfig/           glsurface.pc (relocatable: paths from ${pcfiledir})
#   bin/                          glsurface-render, glsurface-dump, glsurface-example-table
#   lib/python3/dist-packages/glsurface/
#                                 the Python package (shared builds; the folder is
#                                 GLSURFACE_PYTHON_INSTALL_DIR); it finds the library
#                                 through _install_layout.py (a path relative to itself)
#   share/doc/glsurface/LICENSE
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

# A static library's link interface names the platform libraries' imported
# targets, so the package config finds them first (Windows names plain
# system libraries instead).
if(NOT GLSURFACE_SHARED AND NOT WIN32)
  set(GLSURFACE_CONFIG_FIND_DEPENDENCIES TRUE)
else()
  set(GLSURFACE_CONFIG_FIND_DEPENDENCIES FALSE)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/glsurfaceConfig.cmake.in
  ${PROJECT_BINARY_DIR}/glsurfaceConfig.cmake INSTALL_DESTINATION ${GLSURFACE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/glsurfaceConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/glsurfaceConfig.cmake ${PROJECT_BINARY_DIR}/glsurfaceConfigVersion.cmake
  DESTINATION ${GLSURFACE_CMAKE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A host of the static library links it statically and draws one probe pixel,
# through the CMake package (C++14 and C99 hosts) and on Linux pkg-config
# --static. It configures, builds and installs a static copy of the library in
# the build folder, with this build's toolchain.
if(GLSURFACE_BUILD_TESTS AND NOT GLSURFACE_SANITIZE)
  add_test(NAME static_consumer
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install-check/check_static.sh ${PROJECT_SOURCE_DIR}
            ${PROJECT_BINARY_DIR}/static-check "${CMAKE_TOOLCHAIN_FILE}" "${CMAKE_BUILD_TYPE}" "${CMAKE_NM}")
  set_tests_properties(static_consumer PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
endif()

if(WIN32)
  return()
endif()

# pkg-config: the prefix is found from the .pc file's own place.
file(RELATIVE_PATH GLSURFACE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
file(RELATIVE_PATH GLSURFACE_PREFIX_TO_LIBDIR /prefix /prefix/${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH GLSURFACE_PREFIX_TO_INCLUDEDIR /prefix /prefix/${CMAKE_INSTALL_INCLUDEDIR})
if(GLSURFACE_SHARED)
  set(GLSURFACE_PC_PRIVATE "")
else()
  set(GLSURFACE_PC_PRIVATE "Libs.private: -lstdc++ -lm -pthread\nRequires.private: x11 xext egl gl freetype2 fontconfig harfbuzz fribidi\n")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/glsurface.pc.in ${PROJECT_BINARY_DIR}/glsurface.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/glsurface.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

foreach(tool glsurface-render glsurface-dump glsurface-example-table)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The Python package, with the path from it to the library; it loads the
# shared library only. The default folder is on the path of Debian's python3
# for the prefix /usr; otherwise PYTHONPATH names it (see python/README.md),
# or set this to the prefix's own site-packages folder.
if(NOT GLSURFACE_SHARED)
  return()
endif()
set(GLSURFACE_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE STRING
  "Where cmake --install puts the Python package, relative to the prefix")
set(GLSURFACE_PYTHON_DIR ${GLSURFACE_PYTHON_INSTALL_DIR})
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
  FILES_MATCHING PATTERN "*.py" PATTERN "py.typed" PATTERN "__pycache__" EXCLUDE)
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
