# SPDX-License-Identifier: MIT
# Run by cpack after it made a package (CPACK_POST_BUILD_SCRIPTS),
# before it writes the checksum: makes the archive again so that the same
# files give the same bytes whoever builds them, wherever and whenever.
#
# cpack writes the entries in the order the file system lists them, with the
# builder's umask in their modes, the builder's user as owner, and a .zip's
# times in local time. Here the entries go in sorted by name, every folder
# 0755 and every file 0644 (0755 when executable), owned by root, all dated
# CPACK_KELVASH_SOURCE_DATE_EPOCH; the .tar.gz is compressed without a name
# or a time in its header, the .zip's times are UTC and it carries no Unix
# extra fields (owner ids, access times).
cmake_minimum_required(VERSION 3.25)

# The .deb generator makes its staging folders with the builder's umask
# (0700 under umask 077) and counts each folder's own size, which the file
# system decides, into Installed-Size. The .deb is built again by dpkg-deb
# from what it holds: every folder 0755, every file 0644 or 0755, owned by
# root, dated no later than SOURCE_DATE_EPOCH, sorted, and Installed-Size
# counted as dpkg-gencontrol counts it: each file's size in KiB rounded up,
# and 1 for each folder.
function(deb_again package)
  find_program(dpkg_deb dpkg-deb)
  if(NOT dpkg_deb)
    message(WARNING "dpkg-deb not found: ${package} keeps the builder's umask in its folders")
    return()
  endif()
  get_filename_component(folder "${package}" DIRECTORY)
  set(scratch "${folder}/reproducible")
  file(REMOVE_RECURSE "${scratch}")
  execute_process(COMMAND ${dpkg_deb} --raw-extract "${package}" "${scratch}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND chmod -R u=rwX,go=rX . WORKING_DIRECTORY "${scratch}"
    COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${scratch}" "${scratch}/*")
  set(kib 0)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^DEBIAN(/|$)")
      continue()
    elseif(IS_DIRECTORY "${scratch}/${entry}")
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE "${scratch}/${entry}" bytes)
      math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()
  file(READ "${scratch}/DEBIAN/control" control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
  file(WRITE "${scratch}/DEBIAN/control" "${control}")
  file(REMOVE "${package}")
  set(date "")
  if(CPACK_KELVASH_SOURCE_DATE_EPOCH)
    set(date "SOURCE_DATE_EPOCH=${CPACK_KELVASH_SOURCE_DATE_EPOCH}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${date}
      ${dpkg_deb} --root-owner-group -Zgzip -z9 --build "${scratch}" "${package}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${scratch}")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    deb_again("${package}")
    continue()
  elseif(package MATCHES "\\.tar\\.gz$")
    set(kind tgz)
  elseif(package MATCHES "\\.zip$")
    set(kind zip)
  else()
    continue()
  endif()
  get_filename_component(folder "${package}" DIRECTORY)
  set(scratch "${folder}/reproducible")
  file(REMOVE_RECURSE "${scratch}")
  file(MAKE_DIRECTORY "${scratch}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${package}"
    WORKING_DIRECTORY "${scratch}" COMMAND_ERROR_IS_FATAL ANY)

  execute_process(COMMAND chmod -R u=rwX,go=rX . WORKING_DIRECTORY "${scratch}"
    COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${scratch}" "${scratch}/*")
  list(SORT entries)
  if(CPACK_KELVASH_SOURCE_DATE_EPOCH)
    execute_process(COMMAND touch -h -d @${CPACK_KELVASH_SOURCE_DATE_EPOCH} ${entries}
      WORKING_DIRECTORY "${scratch}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
  string(REPLACE ";" "\n" listing "${entries}")
  file(WRITE "${folder}/reproducible.list" "${listing}\n")

  file(REMOVE "${package}")
  if(kind STREQUAL "tgz")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
        tar --create --format=gnu --no-recursion --verbatim-files-from
          --files-from=${folder}/reproducible.list
          --owner=root:0 --group=root:0
      COMMAND gzip -9 -n
      WORKING_DIRECTORY "${scratch}"
      OUTPUT_FILE "${package}"
      COMMAND_ERROR_IS_FATAL ANY)
  else()
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 LC_ALL=C ${CPACK_KELVASH_ZIP} -X -9 -q -@ "${package}"
      WORKING_DIRECTORY "${scratch}"
      INPUT_FILE "${folder}/reproducible.list"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${scratch}" "${folder}/reproducible.list")
endforeach()
