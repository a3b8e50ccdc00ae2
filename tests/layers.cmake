# SPDX-License-Identifier: MIT
# The layers' one rule that a compiler would not catch: what front ends make
# of a run (src/report/) and the diagnosis (src/core/diagnosis.*) read the
# run's record, never the interpreter's state.
#
#   cmake -DSOURCE_DIR=<repository> -P tests/layers.cmake
file(GLOB readers "${SOURCE_DIR}/src/report/*" "${SOURCE_DIR}/src/core/diagnosis.*")
if(NOT readers)
  message(FATAL_ERROR "no sources of src/report/ under ${SOURCE_DIR}")
endif()
set(failures "")
foreach(file IN LISTS readers)
  file(STRINGS "${file}" includes REGEX "^#include \"core/state.hpp\"")
  if(includes)
    string(APPEND failures "  ${file} includes core/state.hpp\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "read the record (core/record.hpp), not the state:\n${failures}")
endif()
