# glsurface_png: PNG writing for the tools, the snapshot program and test
# failure images. Compressed through libpng; where the build has no libpng
# (the mingw-w64 cross build) the stored, uncompressed writer stands in.
find_package(PNG)
add_library(glsurface_png STATIC ${CMAKE_CURRENT_LIST_DIR}/png_file.cpp)
target_include_directories(glsurface_png PUBLIC ${CMAKE_CURRENT_LIST_DIR})
if(PNG_FOUND)
  target_link_libraries(glsurface_png PRIVATE PNG::PNG)
  target_compile_definitions(glsurface_png PRIVATE GLSURFACE_HAVE_LIBPNG=1)
else()
  target_sources(glsurface_png PRIVATE ${CMAKE_CURRENT_LIST_DIR}/stored_png.cpp)
  message(STATUS "libpng not found: PNGs are written uncompressed (stored)")
endif()
