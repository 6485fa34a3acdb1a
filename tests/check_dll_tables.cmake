# Checks what the shipped DLL shows a host: exactly the library's exports under
# their plain names, and imports of system DLLs only (no C++ runtime DLLs).
# Usage: cmake -DOBJDUMP=<objdump> -DDLL=<glsurface.dll> -P check_dll_tables.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()

# Exported names: the "[Ordinal/Name Pointer] Table" section, one "[ n] name" per line.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)+" names "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z0-9_@]+" entries "${names}")
set(exports "")
foreach(e ${entries})
  string(REGEX REPLACE "^.*\\] " "" name "${e}")
  list(APPEND exports ${name})
endforeach()
list(SORT exports)
set(expected gpu_attach gpu_attach_memory gpu_detach gpu_frame_damage gpu_frame_pixels gpu_last_error
  gpu_measure_text gpu_probe_pixel gpu_render gpu_render_image gpu_resize gpu_version)
if(NOT exports STREQUAL expected)
  message(FATAL_ERROR "exports are [${exports}], expected [${expected}]")
endif()

# Imported DLLs: system DLLs only.
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
set(imports "")
foreach(l ${lines})
  string(SUBSTRING "${l}" 10 -1 dll)
  string(STRIP "${dll}" dll)
  string(TOUPPER "${dll}" upper)
  list(APPEND imports ${upper})
  if(NOT upper MATCHES "^(ADVAPI32|GDI32|KERNEL32|OPENGL32|USER32|USP10|MSVCRT|UCRTBASE|API-MS-WIN-CRT-[A-Z0-9-]+)\\.DLL$")
    message(FATAL_ERROR "unexpected import ${dll}")
  endif()
endforeach()
foreach(required GDI32.DLL KERNEL32.DLL OPENGL32.DLL USER32.DLL)
  if(NOT required IN_LIST imports)
    message(FATAL_ERROR "missing import ${required}; imports are [${imports}]")
  endif()
endforeach()
message(STATUS "exports [${exports}], imports [${imports}]")
