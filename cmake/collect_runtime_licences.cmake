# SPDX-License-Identifier: MIT
# Run at build time (cmake -P): gathers the licences of the runtime libraries
# that the link put into the programs, from the link maps.
#
#   -DMAPS=<map;...>     the linker maps of the programs
#   -DOUT=<folder>       where the licence files and their README go (emptied)
#   -DBUILD_DIR=<dir>    the build folder: its own objects are kelvash's
#   -DCRLF=ON|OFF        write the text files with CRLF line ends (Windows)
#   -DSOURCE_NAME=<file> kelvash's source release, published beside the package
#   -DHOME=<url>         the project's home, if it has one
#   -DLICENSE_NAME=<f>   the name of kelvash's own licence file in the package
#   -DDPKG_QUERY=<path>  dpkg-query
#
# A library counts when the link took a member from it (the maps' "Archive
# member included" lines), a start-up object when it was loaded. Each file is
# looked up with dpkg; each package that holds one gives its copyright file,
# named after the package's source, and every common licence text that file
# refers to (/usr/share/common-licenses/...) is copied beside it.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(REAL_PATH "${BUILD_DIR}" build_dir)

set(inputs "")
foreach(map IN LISTS MAPS)
  # Only the lines that name an input: the rest of a map holds brackets and
  # semicolons that a CMake list would not keep apart.
  file(STRINGS "${map}" lines REGEX "^(LOAD /|/)")
  foreach(line IN LISTS lines)
    if(line MATCHES "^LOAD (/.+\\.o(bj)?)$")
      list(APPEND inputs "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^(/[^()]+\\.a)\\(")
      list(APPEND inputs "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()

set(files "")
foreach(input IN LISTS inputs)
  file(REAL_PATH "${input}" path)
  string(FIND "${path}" "${build_dir}/" in_build)
  if(NOT in_build EQUAL 0)
    list(APPEND files "${path}")
  endif()
endforeach()
list(REMOVE_DUPLICATES files)
if(NOT files)
  message(FATAL_ERROR "no runtime library found in the link maps: ${MAPS}")
endif()

execute_process(COMMAND "${DPKG_QUERY}" -S ${files}
  OUTPUT_VARIABLE owners ERROR_VARIABLE unowned RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "files linked into the programs that no Debian package holds:\n${unowned}")
endif()
string(REPLACE "\n" ";" owners "${owners}")
set(packages "")
foreach(line IN LISTS owners)
  # "libc6-dev:amd64: /usr/lib/x86_64-linux-gnu/libc.a"; a package may be
  # named for several files ("a, b: path").
  if(line MATCHES "^([^ /][^/]*): /")
    string(REPLACE ", " ";" names "${CMAKE_MATCH_1}")
    foreach(name IN LISTS names)
      string(REGEX REPLACE ":[^:]*$" "" name "${name}")
      list(APPEND packages "${name}")
    endforeach()
  endif()
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)

if(CRLF)
  set(newline "\r\n")
else()
  set(newline "\n")
endif()
function(write_text file text)
  string(REPLACE "\r\n" "\n" text "${text}")
  if(CRLF)
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

set(sources "")
set(index "")
set(common "")
set(glibc_linked FALSE)
foreach(package IN LISTS packages)
  execute_process(COMMAND "${DPKG_QUERY}" -W "-f=\${source:Package}\t\${source:Version}" ${package}
    OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\t" ";" source "${source}")
  list(GET source 0 source_name)
  list(GET source 1 source_version)
  if(source_name STREQUAL "glibc")
    set(glibc_linked TRUE)
  endif()
  if(source_name IN_LIST sources)
    string(APPEND index "    also from ${package}${newline}")
    continue()
  endif()
  list(APPEND sources "${source_name}")
  set(copyright "/usr/share/doc/${package}/copyright")
  if(NOT EXISTS "${copyright}")
    message(FATAL_ERROR "${package} holds a linked file but has no ${copyright}")
  endif()
  file(READ "${copyright}" text)
  write_text("${OUT}/${source_name}.txt" "${text}")
  string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9+_.-]*[A-Za-z0-9+_-]" refs "${text}")
  list(APPEND common ${refs})
  string(APPEND index "${newline}${source_name} ${source_version}${newline}"
    "    licence: ${source_name}.txt${newline}"
    "    source:  apt-get source ${source_name}=${source_version}${newline}"
    "    linked from ${package}${newline}")
endforeach()

list(REMOVE_DUPLICATES common)
list(SORT common)
set(common_index "")
foreach(ref IN LISTS common)
  if(NOT EXISTS "${ref}")
    message(FATAL_ERROR "a copyright file refers to ${ref}, which is not on this machine")
  endif()
  file(REAL_PATH "${ref}" real)
  get_filename_component(name "${real}" NAME)
  file(READ "${real}" text)
  write_text("${OUT}/${name}.txt" "${text}")
  string(APPEND common_index "    ${ref}: ${name}.txt${newline}")
endforeach()

if(glibc_linked)
  set(programs "kelvash, kelvash-debug and kelvash-check")
else()
  set(programs "kelvash.exe, kelvash-debug.exe and kelvash-check.exe")
endif()
string(CONCAT readme "Runtime libraries in the programs${newline}"
  "=================================${newline}${newline}"
  "The programs, ${programs},${newline}"
  "are linked statically: beside kelvash's own code (MIT, see ${LICENSE_NAME}),${newline}"
  "they hold parts of the libraries below, each under its own licence. Each${newline}"
  "licence file here is the copyright file of the Debian package that the${newline}"
  "library was linked from, as installed with the toolchain that built the${newline}"
  "programs. The source of each is a Debian source package: with a deb-src line${newline}"
  "in APT's sources, the command shown fetches that exact version.${newline}"
  "${index}")
if(common_index)
  string(APPEND readme "${newline}The licence texts those files refer to are here as well:${newline}"
    "${common_index}")
endif()
set(home "")
if(HOME)
  set(home " and at ${HOME}")
endif()
if(glibc_linked)
  # The LGPL lets a user run the programs with a glibc of their own; what
  # they need for that is kelvash's source and the way to link it again.
  string(APPEND readme "${newline}Relinking with another glibc${newline}"
    "----------------------------${newline}"
    "glibc is under the GNU Lesser General Public License, version 2.1${newline}"
    "(LGPL-2.1.txt), which lets you run the programs with a glibc of your own.${newline}"
    "kelvash's source release, ${SOURCE_NAME}, is published beside this${newline}"
    "package (with its checksum, ${SOURCE_NAME}.sha256)${home}, and holds${newline}"
    "everything the link needs. Unpack it; with your glibc installed as the${newline}"
    "toolchain's static C library (libc.a), run${newline}"
    "${newline}"
    "    cmake --workflow --preset static${newline}"
    "${newline}"
    "in the unpacked folder. It compiles kelvash's object files into build-static/${newline}"
    "(CMakeFiles/*.dir/ and libkelvash_core.a), links them with your glibc${newline}"
    "into build-static/kelvash, build-static/kelvash-debug and${newline}"
    "build-static/kelvash-check, and runs the tests on them. To link again${newline}"
    "without compiling, delete those three${newline}"
    "programs and run \"cmake --build build-static\".${newline}")
endif()
write_text("${OUT}/README.txt" "${readme}")
