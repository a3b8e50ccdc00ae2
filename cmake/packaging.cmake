# SPDX-License-Identifier: MIT
# What the packages hold beside the programs, and the packages themselves:
# a .deb (default build), a .tar.gz (static build), a .zip (Windows build).

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})

if(WIN32)
  # What a Windows user unpacks: text files with CRLF line ends, and a folder
  # to run the example in.
  configure_file(packaging/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
    DESTINATION .)
  install(FILES examples/tf.txt DESTINATION example)
else()
  # Manual pages and the changelog go in compressed, without a time stamp.
  find_program(KELVASH_GZIP gzip REQUIRED)
  set(compressed "")
  foreach(page kelvash.1 kelvash-debug.1)
    configure_file(man/${page}.in ${page} @ONLY)
    list(APPEND compressed ${page})
  endforeach()
  configure_file(packaging/changelog.in changelog @ONLY)
  list(APPEND compressed changelog)
  set(gz_files "")
  foreach(file IN LISTS compressed)
    add_custom_command(OUTPUT ${file}.gz
      COMMAND ${KELVASH_GZIP} -9 -n -c ${file} > ${file}.gz
      DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${file}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      VERBATIM)
    list(APPEND gz_files ${CMAKE_CURRENT_BINARY_DIR}/${file}.gz)
  endforeach()
  add_custom_target(kelvash_docs ALL DEPENDS ${gz_files})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kelvash.1.gz ${CMAKE_CURRENT_BINARY_DIR}/kelvash-debug.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})
  install(FILES packaging/copyright DESTINATION ${doc_dir})
  if(NOT KELVASH_STATIC)
    install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
      RENAME ${PROJECT_NAME})
  endif()
endif()

set(CPACK_PACKAGE_VENDOR "kelvash developers")
set(CPACK_PACKAGE_CONTACT "${KELVASH_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description, wrapped as Debian's control file wants it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "kelvash reads one statement from tf.txt in the working directory, checks"
  "that it begins with printcal and ends with a semicolon, walks its last line"
  "from right to left printing a trace line for every character, and adds up"
  "every decimal number in it with 32-bit wrap-around."
  "kelvash-debug prints the token dump of the statement and the reset dump of"
  "the interpreter's place-value table.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVASH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
elseif(KELVASH_STATIC)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR}-static)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
