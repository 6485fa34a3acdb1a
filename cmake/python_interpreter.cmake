# GLSURFACE_PYTHON: the interpreter the Python tests and the Tk demo's test
# run with. The first of `python3` on the PATH and Debian's /usr/bin/python3
# that imports Pillow and NumPy, so that the image tests run (a pyenv or
# virtual environment python3 first on the PATH does not see Debian's
# python3-pil and python3-numpy); else the first python3 found, with a note.
# -DGLSURFACE_PYTHON=PATH chooses one; empty when there is no python3.
if(DEFINED GLSURFACE_PYTHON)
  message(STATUS "Python tests: ${GLSURFACE_PYTHON} (given)")
  return()
endif()
find_program(glsurface_path_python3 NAMES python3 NO_CACHE)
set(glsurface_python_candidates "")
foreach(candidate ${glsurface_path_python3} /usr/bin/python3)
  if(EXISTS "${candidate}" AND NOT candidate IN_LIST glsurface_python_candidates)
    list(APPEND glsurface_python_candidates "${candidate}")
  endif()
endforeach()
set(GLSURFACE_PYTHON "")
foreach(candidate ${glsurface_python_candidates})
  execute_process(COMMAND "${candidate}" -c "import PIL, numpy" RESULT_VARIABLE imported OUTPUT_QUIET ERROR_QUIET)
  if(imported EQUAL 0)
    set(GLSURFACE_PYTHON "${candidate}")
    message(STATUS "Python tests: ${candidate} (imports Pillow and NumPy)")
    break()
  endif()
endforeach()
if(NOT GLSURFACE_PYTHON AND glsurface_python_candidates)
  list(GET glsurface_python_candidates 0 GLSURFACE_PYTHON)
  message(STATUS "Python tests: ${GLSURFACE_PYTHON}; no python3 here imports Pillow and NumPy, so their tests "
                 "skip (scripts/install-deps.sh all installs python3-pil and python3-numpy)")
elseif(NOT GLSURFACE_PYTHON)
  message(STATUS "python3 not found: the Python binding and the Tk demo are not tested")
endif()
