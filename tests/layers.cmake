# SPDX-License-Identifier: MIT
# What a compiler would not catch: what front ends make of a run
# (src/report/) and the diagnosis (src/core/diagnosis.*) read the run's
# record, never the interpreter's state; and every fault code is documented.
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

# Every fault code of the table is documented: in the schema's enum, in the
# manual page and in docs/checker.md.
file(READ "${SOURCE_DIR}/src/core/diagnosis.cpp" table)
string(REGEX MATCHALL "{Fault::[a-z0-9_]+, \"[a-z0-9-]+\"" rows "${table}")
if(NOT rows)
  message(FATAL_ERROR "no fault table in src/core/diagnosis.cpp")
endif()
file(READ "${SOURCE_DIR}/schema/kelvash-record.schema.json" schema)
file(READ "${SOURCE_DIR}/man/kelvash-check.1.in" manual)
file(READ "${SOURCE_DIR}/docs/checker.md" guide)
foreach(row IN LISTS rows)
  string(REGEX REPLACE ".*\"([a-z0-9-]+)\"" "\\1" code "${row}")
  string(REPLACE "-" "\\-" manual_code "${code}")
  string(FIND "${schema}" "\"${code}\"" in_schema)
  string(FIND "${manual}" "${manual_code}" in_manual)
  string(FIND "${guide}" "`${code}`" in_guide)
  if(in_schema EQUAL -1 OR in_manual EQUAL -1 OR in_guide EQUAL -1)
    string(APPEND failures "  ${code}: schema ${in_schema}, manual ${in_manual}, docs ${in_guide}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "fault codes not documented (-1: missing):\n${failures}")
endif()
