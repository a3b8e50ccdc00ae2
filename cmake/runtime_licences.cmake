# SPDX-License-Identifier: MIT
# The licences of the runtimes that a fully static link puts into the programs
# (glibc and GCC's runtime for the static build; mingw-w64 and GCC's runtime
# for Windows), taken at build time from the toolchain's own Debian copyright
# files: each program's link writes a map of its inputs, and
# collect_runtime_licences.cmake looks the libraries it used up with dpkg.
#
# Sets kelvash_licence_dir, the folder to install, or leaves it empty when
# there is no dpkg to ask (the packages then carry no runtime licence, which
# tests/packaging/package_check.sh reports).
set(kelvash_licence_dir "")
find_program(KELVASH_DPKG_QUERY dpkg-query)
if(NOT KELVASH_DPKG_QUERY)
  message(WARNING "dpkg-query not found: the package will not carry the licences of the "
    "runtime libraries linked into the programs")
  return()
endif()

if(WIN32)
  set(licence_name LICENSE.txt)
else()
  set(licence_name LICENSE)
endif()

set(maps "")
foreach(program kelvash kelvash-debug kelvash-check)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${program}.map)
  target_link_options(${program} PRIVATE LINKER:-Map=${map})
  list(APPEND maps ${map})
endforeach()

set(kelvash_licence_dir ${CMAKE_CURRENT_BINARY_DIR}/runtime-licences)
add_custom_command(OUTPUT ${kelvash_licence_dir}/README.txt
  COMMAND ${CMAKE_COMMAND} "-DMAPS=${maps}" -DOUT=${kelvash_licence_dir}
    -DBUILD_DIR=${CMAKE_BINARY_DIR} -DCRLF=${WIN32} -DSOURCE_NAME=${source_tarball} "-DHOME=${KELVASH_HOME}"
    -DLICENSE_NAME=${licence_name}
    -DDPKG_QUERY=${KELVASH_DPKG_QUERY} -P ${CMAKE_CURRENT_LIST_DIR}/collect_runtime_licences.cmake
  DEPENDS kelvash kelvash-debug kelvash-check ${CMAKE_CURRENT_LIST_DIR}/collect_runtime_licences.cmake
  COMMENT "Collecting the licences of the runtime libraries linked into the programs"
  VERBATIM)
add_custom_target(kelvash_runtime_licences ALL DEPENDS ${kelvash_licence_dir}/README.txt)
