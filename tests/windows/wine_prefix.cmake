# SPDX-License-Identifier: MIT
# Has Wine make its prefix, once, before any program of the suite runs in it.
#
#   cmake -DEMULATOR=<wine command> -P wine_prefix.cmake
#
# wineboot leaves Wine's services running, and with a persistent wineserver
# they never end: given the test's own output pipes they would hold them
# open and CTest would wait for them for ever. So they get files instead.
execute_process(
  COMMAND ${EMULATOR} wineboot --init
  INPUT_FILE /dev/null
  OUTPUT_FILE /dev/null
  ERROR_FILE /dev/null
  RESULT_VARIABLE status
  TIMEOUT 280)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wineboot --init failed: ${status}")
endif()
