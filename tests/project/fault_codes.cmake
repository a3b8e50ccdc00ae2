# SPDX-License-Identifier: MIT
# Every fault code of the diagnosis' table is documented: in the schema's
# enum, in the manual page and in docs/checker.md.
#
#   cmake -DSOURCE_DIR=<repository> -P tests/project/fault_codes.cmake
set(failures "")
file(READ "${SOURCE_DIR}/src/core/faults.cpp" table)
string(REGEX MATCHALL "{Fault::[a-z0-9_]+, \"[a-z0-9-]+\"" rows "${table}")
if(NOT rows)
  message(FATAL_ERROR "no fault table in src/core/faults.cpp")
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
