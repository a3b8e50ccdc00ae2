# SPDX-License-Identifier: MIT
# Runs one row of an end-to-end case: a program in a fresh folder that holds
# only the case's tf.txt, its standard output, standard error and exit status
# compared with the case's.
#
#   cmake -DROWS=<cases.json> -DROW=<index> -DBIN_DIR=<dir of programs>
#         -DWORK=<scratch dir> [-DNO_COLOR=ON] [-DEXE_SUFFIX=.exe]
#         [-DEMULATOR=<runner;args>] [-DWINDOWS=ON] [-DSCRIPT=<script(1)>]
#         [-DCLOSE_FAILS=<library preloaded by the stream close-fails>]
#         [-DINPUT_FAILS=<library preloaded by fstat-fails and no-memory-stream>]
#         -P run_case.cmake
#
# The row (made by cmake/case_rows.cmake from the case's folder; the case
# format is in docs/testing.md) says all there is to set up and to expect:
# its command and environment, its input, the expected files, the status.
# Nothing else of the case's folder is read here: only the files the row
# names, and the tf.txt it copies.
#
# With NO_COLOR=ON the row runs with NO_COLOR=1 and expects the case's output
# less its colour sequences (ESC [ digits and semicolons m): every other byte
# stays.
#
# WINDOWS is set for a Windows build. Its programs read tf.txt and write in
# text mode, so a CRLF in their output counts as LF; and where what Windows
# gives differs (a CRLF or Ctrl-Z in the input, the system's error texts),
# the row's Windows files and status take the place of the others.

cmake_minimum_required(VERSION 3.25)

foreach(var ROWS ROW BIN_DIR WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_case.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${ROWS}" rows)
string(JSON row GET "${rows}" ${ROW})
# Each field of the row as row_<field>: a null one is empty, a flag ON or OFF.
foreach(field name dir command env input stdout stderr status stdout_windows stderr_windows
    status_windows link links terminal output_to stdin stream fifo)
  string(JSON row_${field} GET "${row}" ${field})
endforeach()
if(WINDOWS)
  foreach(field stdout stderr status)
    if(NOT row_${field}_windows STREQUAL "")
      set(row_${field} "${row_${field}_windows}")
    endif()
  endforeach()
endif()
set(name "${row_name}")
if(NO_COLOR)
  string(APPEND name ".NO_COLOR=1")
endif()

set(scratch "${WORK}/${name}")
set(run_dir "${scratch}/run")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${run_dir}")

if(row_input STREQUAL "link")
  file(CREATE_LINK "${row_link}" "${run_dir}/tf.txt" SYMBOLIC)
elseif(NOT row_fifo STREQUAL "")
  # fifo.py makes tf.txt in the run folder and reads the case's own.
elseif(row_input STREQUAL "file" OR row_input STREQUAL "folder")
  file(COPY "${row_dir}/tf.txt" DESTINATION "${run_dir}")
  file(GLOB placeholders "${run_dir}/tf.txt/.keep")
  if(placeholders)
    file(REMOVE ${placeholders})
  endif()
endif()

# The case's further links, each line "PATH TARGET", made inside the run's
# folder (a folder on the way made too): the source holds no link.
if(NOT row_links STREQUAL "")
  string(REPLACE "\n" ";" link_lines "${row_links}")
  foreach(line IN LISTS link_lines)
    separate_arguments(words UNIX_COMMAND "${line}")
    list(GET words 0 link_path)
    list(GET words 1 link_target)
    get_filename_component(link_folder "${run_dir}/${link_path}" DIRECTORY)
    file(MAKE_DIRECTORY "${link_folder}")
    file(CREATE_LINK "${link_target}" "${run_dir}/${link_path}" SYMBOLIC)
  endforeach()
endif()

separate_arguments(command UNIX_COMMAND "${row_command}")
list(POP_FRONT command program)
set(program "${BIN_DIR}/${program}${EXE_SUFFIX}")

set(out_file "${scratch}/stdout")
if(NOT row_output_to STREQUAL "")
  set(out_file "${row_output_to}")
endif()
set(err_file "${scratch}/stderr")

# A case's environment is its own: a package build sets SOURCE_DATE_EPOCH
# for everything it runs, and the class report would show it as its date.
separate_arguments(environment UNIX_COMMAND "${row_env}")
if(NO_COLOR)
  list(APPEND environment NO_COLOR=1)
endif()

if(row_terminal)
  # script(1) runs a shell command on a new pseudo-terminal; stty keeps the
  # terminal from turning LF into CRLF, so the bytes compare as written.
  set(shell_command "stty -onlcr && exec env -u NO_COLOR -u TERM -u SOURCE_DATE_EPOCH")
  foreach(word IN LISTS environment program command)
    string(REPLACE "'" "'\\''" word "${word}")
    string(APPEND shell_command " '${word}'")
  endforeach()
  set(run ${SCRIPT} -q -e -c "${shell_command}" /dev/null)
else()
  # The shell scripts set up the condition and run the rest of the line.
  set(wrappers "")
  if(NOT row_fifo STREQUAL "")
    list(APPEND wrappers python3 "${CMAKE_CURRENT_LIST_DIR}/fifo.py" "${row_fifo}" "${row_dir}/tf.txt")
  endif()
  if(NOT row_stream STREQUAL "")
    list(APPEND wrappers sh "${CMAKE_CURRENT_LIST_DIR}/stream.sh" "${row_stream}" "${scratch}")
  endif()
  set(helpers "")
  if(CLOSE_FAILS)
    set(helpers "KELVASH_CLOSE_FAILS=${CLOSE_FAILS}")
  endif()
  if(INPUT_FAILS)
    list(APPEND helpers "KELVASH_INPUT_FAILS_LIBRARY=${INPUT_FAILS}")
  endif()
  # The emulator (tests/windows/wine_start.sh) tells here when Wine itself failed to
  # start the program, and when it started it again.
  set(wine_notices "${scratch}/wine-notices")
  if(EMULATOR)
    list(APPEND helpers "KELVASH_WINE_NOTICES=${wine_notices}")
  endif()
  set(run ${CMAKE_COMMAND} -E env --unset=NO_COLOR --unset=TERM --unset=SOURCE_DATE_EPOCH
    ${helpers} ${environment}
    ${wrappers} ${EMULATOR} "${program}" ${command})
endif()

set(input_file /dev/null)
if(NOT row_stdin STREQUAL "")
  set(input_file "${row_stdin}")
endif()

# The bound is for a program that never ends; a run takes well under a
# second, and a few more under Wine on a busy machine.
execute_process(
  COMMAND ${run}
  WORKING_DIRECTORY "${run_dir}"
  INPUT_FILE "${input_file}"
  OUTPUT_FILE "${out_file}"
  ERROR_FILE "${err_file}"
  RESULT_VARIABLE status
  TIMEOUT 120)

# Wine's failures are Wine's: a start again is told, and a program Wine never
# started is no failure of the case, which did not run.
if(EXISTS "${wine_notices}")
  file(READ "${wine_notices}" notices)
  message(NOTICE "${notices}")
  if(notices MATCHES "Wine did not start")
    message(FATAL_ERROR "case ${name} not run: Wine did not start the program")
  endif()
endif()

set(failures "")

if(NOT "${status}" STREQUAL "${row_status}")
  string(APPEND failures "exit status: expected ${row_status}, got ${status}\n")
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

if(row_output_to STREQUAL "")
  compare("standard output" "${row_stdout}" "${out_file}")
endif()
compare("standard error" "${row_stderr}" "${err_file}")

if(failures)
  string(JOIN " " ran ${environment} ${row_command})
  message(NOTICE "${failures}")
  message(FATAL_ERROR "case ${name} failed (ran: ${ran})")
endif()
