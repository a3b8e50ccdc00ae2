# SPDX-License-Identifier: MIT
# Runs one row of an end-to-end case: a program in a fresh folder that holds
# only the case's tf.txt, its standard output, standard error and exit status
# compared with the case's.
#
#   cmake -DCASE=<case dir> -DBIN_DIR=<dir of programs> -DWORK=<scratch dir>
#         [-DNAME=<row name>] [-DRUN_COMMAND=<program and arguments>]
#         [-DRUN_ENV=<NAME=value ...>] [-DNO_COLOR=ON]
#         [-DEXE_SUFFIX=.exe] [-DEMULATOR=<runner;args>] [-DWINDOWS=ON]
#         [-DCLOSE_FAILS=<library>] -P run_case.cmake
#
# A case folder holds:
#   tf.txt    the input: a file or a folder; absent for "no tf.txt"
#   link      tf.txt is made a symbolic link to the path this file holds (a
#             device, say), when the case runs: a source tree keeps no link
#   stdout    the expected standard output, byte for byte
#   stderr    the expected standard error (absent: it must be empty)
#   status    the expected exit status (absent: 0)
#   command   one command per line, each a row of its own (absent: kelvash)
#   env       one environment per line, NAME=value words; each command runs
#             under each line, an empty line being a run with nothing set.
#             NO_COLOR and TERM are unset for every row unless set here, so
#             that the environment of whoever runs the tests never changes a
#             result
#   output-to a device to send standard output to instead of capturing it
#   stdin     what standard input holds (absent: it is empty, /dev/null)
#   stream    a condition of standard output that makes writing it fail, run
#             by stream.sh (closed, broken-pipe, file-size-limit, ...); the
#             status is the shell's, 128 + the signal's number for a signal.
#             close-fails preloads the library CLOSE_FAILS names
#   fifo      tf.txt is a FIFO, fed the case's tf.txt by a writer that
#             fifo.sh names (none, slow, never-closes)
#   terminal  present: standard output is a terminal (a pseudo-terminal made
#             by script(1), passed as -DSCRIPT=<path>), its line ends as written
#
# cmake/case_rows.cmake makes the rows, and tests/CMakeLists.txt passes each
# one's RUN_COMMAND and RUN_ENV (default: kelvash, nothing set). With NO_COLOR=ON the row runs
# with NO_COLOR=1 and expects the case's output less its colour sequences
# (ESC [ digits and semicolons m): every other byte stays.
#
# WINDOWS is set for a Windows build. Its programs read tf.txt and write in
# text mode, so a CRLF in their output counts as LF; and where what Windows
# gives differs (a CRLF or Ctrl-Z in the input, the system's error texts),
# a file "<name>.windows" beside stdout, stderr or status takes its place.

cmake_minimum_required(VERSION 3.25)

foreach(var CASE BIN_DIR WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_case.cmake: ${var} is not set")
  endif()
endforeach()

get_filename_component(case_name "${CASE}" NAME)
if(NOT DEFINED NAME)
  set(NAME "${case_name}")
endif()
set(scratch "${WORK}/${NAME}")
set(run_dir "${scratch}/run")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${run_dir}")

if(EXISTS "${CASE}/link")
  file(STRINGS "${CASE}/link" target LIMIT_COUNT 1)
  file(CREATE_LINK "${target}" "${run_dir}/tf.txt" SYMBOLIC)
elseif(EXISTS "${CASE}/fifo")
  # fifo.sh makes tf.txt in the run folder and reads the case's own.
elseif(EXISTS "${CASE}/tf.txt" OR IS_SYMLINK "${CASE}/tf.txt")
  file(COPY "${CASE}/tf.txt" DESTINATION "${run_dir}")
  file(GLOB placeholders "${run_dir}/tf.txt/.keep")
  if(placeholders)
    file(REMOVE ${placeholders})
  endif()
endif()

if(NOT RUN_COMMAND)
  set(RUN_COMMAND kelvash)
endif()
separate_arguments(command UNIX_COMMAND "${RUN_COMMAND}")
list(POP_FRONT command program)
set(program "${BIN_DIR}/${program}${EXE_SUFFIX}")

# The case file that holds what is expected on this platform.
function(expected name out)
  if(WINDOWS AND EXISTS "${CASE}/${name}.windows")
    set(${out} "${CASE}/${name}.windows" PARENT_SCOPE)
  else()
    set(${out} "${CASE}/${name}" PARENT_SCOPE)
  endif()
endfunction()

set(expected_status 0)
expected(status status_file)
if(EXISTS "${status_file}")
  file(STRINGS "${status_file}" expected_status LIMIT_COUNT 1)
endif()

set(out_file "${scratch}/stdout")
if(EXISTS "${CASE}/output-to")
  file(STRINGS "${CASE}/output-to" out_file LIMIT_COUNT 1)
endif()
set(err_file "${scratch}/stderr")

separate_arguments(environment UNIX_COMMAND "${RUN_ENV}")
if(NO_COLOR)
  list(APPEND environment NO_COLOR=1)
endif()

if(EXISTS "${CASE}/terminal")
  # script(1) runs a shell command on a new pseudo-terminal; stty keeps the
  # terminal from turning LF into CRLF, so the bytes compare as written.
  set(shell_command "stty -onlcr && exec env -u NO_COLOR -u TERM")
  foreach(word IN LISTS environment program command)
    string(REPLACE "'" "'\\''" word "${word}")
    string(APPEND shell_command " '${word}'")
  endforeach()
  set(run ${SCRIPT} -q -e -c "${shell_command}" /dev/null)
else()
  # The shell scripts set up the condition and run the rest of the line.
  set(wrappers "")
  if(EXISTS "${CASE}/fifo")
    file(STRINGS "${CASE}/fifo" writer LIMIT_COUNT 1)
    list(APPEND wrappers sh "${CMAKE_CURRENT_LIST_DIR}/fifo.sh" "${writer}" "${CASE}/tf.txt")
  endif()
  if(EXISTS "${CASE}/stream")
    file(STRINGS "${CASE}/stream" condition LIMIT_COUNT 1)
    list(APPEND wrappers sh "${CMAKE_CURRENT_LIST_DIR}/stream.sh" "${condition}" "${scratch}")
  endif()
  set(helpers "")
  if(CLOSE_FAILS)
    set(helpers "KELVASH_CLOSE_FAILS=${CLOSE_FAILS}")
  endif()
  set(run ${CMAKE_COMMAND} -E env --unset=NO_COLOR --unset=TERM ${helpers} ${environment}
    ${wrappers} ${EMULATOR} "${program}" ${command})
endif()

set(input_file /dev/null)
if(EXISTS "${CASE}/stdin")
  set(input_file "${CASE}/stdin")
endif()

execute_process(
  COMMAND ${run}
  WORKING_DIRECTORY "${run_dir}"
  INPUT_FILE "${input_file}"
  OUTPUT_FILE "${out_file}"
  ERROR_FILE "${err_file}"
  RESULT_VARIABLE status
  TIMEOUT 20)

set(failures "")

if(NOT "${status}" STREQUAL "${expected_status}")
  string(APPEND failures "exit status: expected ${expected_status}, got ${status}\n")
endif()

# Shows a text with its control bytes spelled out, so that a difference in
# colour codes or line ends is visible.
string(ASCII 27 escape)
function(spell text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "${escape}" "\\33" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\n" "\\n\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# CRLF to LF over a hex dump, stepping a byte at a time so that a match
# never straddles two bytes.
function(crlf_to_lf hex out)
  string(LENGTH "${hex}" length)
  set(result "")
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${hex}" ${i} 4 pair)
    if(pair STREQUAL "0d0a")
      string(APPEND result "0a")
      math(EXPR i "${i} + 4")
    else()
      string(SUBSTRING "${hex}" ${i} 2 byte)
      string(APPEND result "${byte}")
      math(EXPR i "${i} + 2")
    endif()
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The colour sequences (ESC [ digits and semicolons m) taken out of a hex
# dump, matched on whole bytes.
function(without_colours hex out)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
  string(REGEX REPLACE "1b 5b ((3[0-9]|3b) )*6d " "" bytes "${bytes}")
  string(REPLACE " " "" bytes "${bytes}")
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

function(compare what expected_file actual_file)
  set(expected "")
  if(EXISTS "${expected_file}")
    file(READ "${expected_file}" expected HEX)
  endif()
  if(NO_COLOR)
    without_colours("${expected}" expected)
  endif()
  file(READ "${actual_file}" actual HEX)
  if(WINDOWS)
    crlf_to_lf("${actual}" actual)
  endif()
  if(NOT expected STREQUAL actual)
    file(READ "${actual_file}" actual_text)
    set(expected_text "")
    if(EXISTS "${expected_file}")
      file(READ "${expected_file}" expected_text)
    endif()
    if(NO_COLOR)
      string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" expected_text "${expected_text}")
    endif()
    spell("${expected_text}" expected_text)
    spell("${actual_text}" actual_text)
    set(failures "${failures}${what} differs.\n--- expected\n${expected_text}\n--- got\n${actual_text}\n"
        PARENT_SCOPE)
  endif()
endfunction()

if(NOT EXISTS "${CASE}/output-to")
  expected(stdout stdout_file)
  compare("standard output" "${stdout_file}" "${out_file}")
endif()
expected(stderr stderr_file)
compare("standard error" "${stderr_file}" "${err_file}")

if(failures)
  string(JOIN " " ran ${environment} ${RUN_COMMAND})
  message(NOTICE "${failures}")
  message(FATAL_ERROR "case ${NAME} failed (ran: ${ran})")
endif()
