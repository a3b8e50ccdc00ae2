# SPDX-License-Identifier: MIT
# The end-to-end cases, read once: every case folder under a cases folder, each
# line of its command file under each line of its env file one row, all
# written to one JSON file. The CTest cases are made from that file, and the
# browser tests run the rows the playground can run from it.
#
# A row: name (the case's, then its command and its environment where the
# case has more than one of either, as the test is named), case, dir,
# command, env, input ("file", "folder", "link", or null for no tf.txt),
# stdout and stderr (the expected files, null when absent), status, the
# same three where Windows gives otherwise (stdout_windows, stderr_windows,
# status_windows, null when it does not), and what a runner has to set up:
# link (the path tf.txt links to), links (more links to make, a line each:
# the link's path in the run's folder and its target), terminal, output_to,
# stdin, stream, fifo (each null when the case has none; link, links,
# output_to, stream and fifo as written).

# The lines of a case's table file as a list; an empty line is an empty
# item, and a missing file is one empty item.
function(kelvash_case_lines file out)
  set(text "")
  if(EXISTS "${file}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    file(READ "${file}" text)
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(kelvash_json_string value out)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# A file of the case as a JSON value: its path, or its text when `text`,
# or null when the case has none.
function(kelvash_case_file dir name how out)
  set(value null)
  if(EXISTS "${dir}/${name}")
    if(how STREQUAL "text")
      file(READ "${dir}/${name}" content)
      string(STRIP "${content}" content)
      kelvash_json_string("${content}" value)
    else()
      kelvash_json_string("${dir}/${name}" value)
    endif()
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The case folders, each in the folder of the program or front end it drives
# (cases/kelvash/NAME, cases/kelvash-check/NAME, ...), in the order of their
# names. A case's name is its test's, so one name in two groups is refused,
# and so is a case put in cases/ itself, outside any group.
function(kelvash_case_dirs cases_dir out)
  file(GLOB groups LIST_DIRECTORIES true CONFIGURE_DEPENDS "${cases_dir}/*")
  set(named "")
  foreach(group IN LISTS groups)
    if(NOT IS_DIRECTORY "${group}")
      continue()
    endif()
    file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS "${group}/*")
    foreach(dir IN LISTS entries)
      get_filename_component(case "${dir}" NAME)
      if(NOT IS_DIRECTORY "${dir}")
        get_filename_component(group_name "${group}" NAME)
        message(FATAL_ERROR "case ${group_name}: a case in ${cases_dir} itself; move it into the "
          "folder of the program it runs (kelvash, kelvash-debug, kelvash-check or lsp)")
      endif()
      if("${case}" IN_LIST named)
        message(FATAL_ERROR "case ${case}: two case folders of that name under ${cases_dir}")
      endif()
      list(APPEND named "${case}")
      set(dir_of_${case} "${dir}")
    endforeach()
  endforeach()
  list(SORT named)
  set(dirs "")
  foreach(case IN LISTS named)
    list(APPEND dirs "${dir_of_${case}}")
  endforeach()
  set(${out} "${dirs}" PARENT_SCOPE)
endfunction()

function(kelvash_case_rows cases_dir out_file)
  kelvash_case_dirs("${cases_dir}" case_dirs)
  set(rows "")
  foreach(dir IN LISTS case_dirs)
    get_filename_component(case "${dir}" NAME)
    kelvash_case_lines("${dir}/command" commands)
    if(commands STREQUAL "")
      set(commands kelvash)
    endif()
    foreach(command IN LISTS commands)
      if(command STREQUAL "")
        message(FATAL_ERROR "case ${case}: an empty line in its command file")
      endif()
    endforeach()
    kelvash_case_lines("${dir}/env" environments)
    list(LENGTH commands command_count)
    list(LENGTH environments environment_count)
    if(environment_count EQUAL 0)
      set(environments "")
      set(environment_count 1)  # one run with nothing set
    endif()
    math(EXPR last_environment "${environment_count} - 1")

    set(input null)
    # A link is made by the run, from the case's link file: the source
    # release and the Debian source hold no links.
    if(IS_SYMLINK "${dir}/tf.txt")
      message(FATAL_ERROR "case ${case}: tf.txt is a link; write its target into a file named "
        "link instead, and the run makes the link")
    elseif(EXISTS "${dir}/link")
      set(input "\"link\"")
    elseif(IS_DIRECTORY "${dir}/tf.txt")
      set(input "\"folder\"")
    elseif(EXISTS "${dir}/tf.txt")
      set(input "\"file\"")
    endif()
    set(status 0)
    if(EXISTS "${dir}/status")
      file(READ "${dir}/status" status)
      string(STRIP "${status}" status)
    endif()
    set(status_windows null)
    if(EXISTS "${dir}/status.windows")
      file(READ "${dir}/status.windows" status_windows)
      string(STRIP "${status_windows}" status_windows)
    endif()
    set(terminal false)
    if(EXISTS "${dir}/terminal")
      set(terminal true)
    endif()
    kelvash_json_string("${case}" case_json)
    kelvash_json_string("${dir}" dir_json)
    kelvash_case_file("${dir}" stdout path stdout)
    kelvash_case_file("${dir}" stderr path stderr)
    kelvash_case_file("${dir}" stdout.windows path stdout_windows)
    kelvash_case_file("${dir}" stderr.windows path stderr_windows)
    kelvash_case_file("${dir}" link text link)
    kelvash_case_file("${dir}" links text links)
    kelvash_case_file("${dir}" stdin path stdin)
    kelvash_case_file("${dir}" output-to text output_to)
    kelvash_case_file("${dir}" stream text stream)
    kelvash_case_file("${dir}" fifo text fifo)

    foreach(command IN LISTS commands)
      foreach(e RANGE ${last_environment})
        set(environment "")
        if(NOT environments STREQUAL "")
          list(GET environments ${e} environment)
        endif()
        set(name ${case})
        if(command_count GREATER 1)
          string(REPLACE " " "_" label "${command}")
          string(APPEND name ".${label}")
        endif()
        if(environment_count GREATER 1)
          set(label plain)
          if(NOT environment STREQUAL "")
            string(REPLACE " " "_" label "${environment}")
          endif()
          string(APPEND name ".${label}")
        endif()
        kelvash_json_string("${name}" name_json)
        kelvash_json_string("${command}" command_json)
        kelvash_json_string("${environment}" env_json)
        list(APPEND rows "{\"name\": ${name_json}, \"case\": ${case_json}, \"dir\": ${dir_json},\
 \"command\": ${command_json}, \"env\": ${env_json}, \"input\": ${input}, \"stdout\": ${stdout},\
 \"stderr\": ${stderr}, \"status\": ${status}, \"stdout_windows\": ${stdout_windows},\
 \"stderr_windows\": ${stderr_windows}, \"status_windows\": ${status_windows}, \"link\": ${link}, \"links\": ${links},\
 \"terminal\": ${terminal}, \"output_to\": ${output_to}, \"stdin\": ${stdin}, \"stream\": ${stream},\
 \"fifo\": ${fifo}}")
      endforeach()
    endforeach()
  endforeach()
  list(JOIN rows ",\n  " text)
  file(CONFIGURE OUTPUT "${out_file}" CONTENT "[\n  ${text}\n]\n" @ONLY)
endfunction()
