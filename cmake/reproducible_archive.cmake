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

# The .deb generator sorts, dates and owns its entries itself, but gives the
# members of the outer ar archive the builder's umask in their modes: each
# member header's mode field (8 bytes at 40 into its 60) is made 100644.
function(deb_member_modes package)
  file(SIZE "${package}" size)
  file(WRITE "${package}.mode" "100644  ")
  set(offset 8)  # after "!<arch>\n"
  while(offset LESS size)
    math(EXPR size_at "${offset} + 48")
    file(READ "${package}" member_size OFFSET ${size_at} LIMIT 10)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode_at "${offset} + 40")
    execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_at} conv=notrunc status=none
      INPUT_FILE "${package}.mode" COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
  file(REMOVE "${package}.mode")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    deb_member_modes("${package}")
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
