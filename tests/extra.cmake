# The layer order of the library's sources.
add_test(NAME include_order
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR}/src -P ${CMAKE_CURRENT_SOURCE_DIR}/check_include_order.cmake)

# Windows build checks beyond the test programs.
if(WIN32)
  # The export and import tables of the shipped DLL.
  add_test(NAME dll_tables
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:glsurface>
            -P ${CMAKE_CURRENT_SOURCE_DIR}/check_dll_tables.cmake)
  # The exports test loads glsurface.dll from beside itself.
  if(TARGET test_win32_exports)
    add_dependencies(test_win32_exports glsurface)
  endif()
endif()
