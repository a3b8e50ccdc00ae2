# SPDX-License-Identifier: MIT
# What the packages hold beside the programs, and the packages themselves:
# a .deb (default build), a .tar.gz (static build), a .zip (Windows build).

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
# The source release, published beside the packages; where the source is to
# be had is that file, and the home too once there is one.
set(source_tarball ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz)
set(KELVASH_SOURCE "the source release ${source_tarball}, published beside the packages")
if(KELVASH_HOME)
  string(APPEND KELVASH_SOURCE ", and ${KELVASH_HOME}")
endif()
configure_file(packaging/copyright copyright @ONLY)
if(WIN32)
  set(package_name ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
elseif(KELVASH_STATIC)
  set(package_name ${PROJECT_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}-static)
endif()

# The further example statements, one folder each (examples/<name>/tf.txt);
# examples/tf.txt is the first one and sits beside the programs.
file(GLOB example_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*)
set(examples "")
foreach(dir IN LISTS example_dirs)
  if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/tf.txt)
    get_filename_component(name ${dir} NAME)
    list(APPEND examples ${name})
  endif()
endforeach()

# The lessons, a teacher's exercises for kelvash-check --lesson and the
# playground: lessons/ beside example/ in the .zip and the .tar.gz (the .deb
# has them among its examples).
file(GLOB lessons CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/lessons/*.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${lessons})

# The playground's offline copy, one HTML file, goes in at the top of the
# .zip and the .tar.gz. It is made by the web build (cmake --workflow --preset
# web), taken when the package is made; ./check builds the web preset first.
# Without it, cpack refuses to make those packages (CPackProjectConfig.cmake
# below) and says how to build it.
set(KELVASH_PLAYGROUND_HTML ${PROJECT_SOURCE_DIR}/build-web/web/kelvash-playground.html
  CACHE FILEPATH "The playground's offline copy that the .zip and the .tar.gz carry")
if(WIN32 OR KELVASH_STATIC)
  set(CPACK_KELVASH_PLAYGROUND_HTML "${KELVASH_PLAYGROUND_HTML}")
endif()

# A static link puts the runtime libraries into the programs: their licences
# go along (kelvash_licence_dir).
if(WIN32 OR KELVASH_STATIC)
  include(${CMAKE_CURRENT_LIST_DIR}/runtime_licences.cmake)
endif()

if(WIN32)
  # What a Windows user unpacks: the programs with a tf.txt beside them, so
  # that a double-click runs the first example; the others in example/;
  # text files with CRLF line ends.
  configure_file(packaging/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
    examples/tf.txt DESTINATION .)
  install(FILES ${KELVASH_PLAYGROUND_HTML} DESTINATION .)
  foreach(name IN LISTS examples)
    install(FILES examples/${name}/tf.txt DESTINATION example/${name})
  endforeach()
  # With CRLF line ends, as the text files beside them (a lesson reads the
  # same); copied as they are, with nothing of theirs taken for a variable.
  foreach(lesson IN LISTS lessons)
    get_filename_component(name ${lesson} NAME)
    file(READ ${lesson} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/lessons/${name} "${text}")
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lessons/${name} DESTINATION lessons)
  endforeach()
  if(kelvash_licence_dir)
    install(DIRECTORY ${kelvash_licence_dir}/ DESTINATION licences)
  endif()
  # Vim's and Neovim's files for tf.txt, for the user to copy (README.txt).
  install(DIRECTORY editors/vim/ DESTINATION editors/vim)
else()
  # Vim's and Neovim's files for tf.txt, where Debian's editors read them
  # with no setting of the user's: Vim's site folder and Neovim's data
  # folder, in every Linux install (the .tar.gz's README tells the rest).
  install(DIRECTORY editors/vim/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles)
  install(DIRECTORY editors/vim/ DESTINATION ${CMAKE_INSTALL_DATADIR}/nvim/site)
  # Manual pages and the changelog go in compressed, without a time stamp.
  find_program(KELVASH_GZIP gzip REQUIRED)
  set(compressed "")
  foreach(page kelvash.1 kelvash-debug.1 kelvash-check.1)
    configure_file(man/${page}.in ${page} @ONLY)
    list(APPEND compressed ${page})
  endforeach()
  # The changelog's entry is dated by the release, as every package is: in
  # RFC 5322's form, with English names whatever the locale.
  set(environment_epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${KELVASH_SOURCE_DATE_EPOCH}")
  string(TIMESTAMP weekday "%w" UTC)
  string(TIMESTAMP month "%m" UTC)
  string(TIMESTAMP day "%d" UTC)
  string(TIMESTAMP year_time "%Y %H:%M:%S" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${environment_epoch}")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday)
  math(EXPR month "${month} - 1")
  list(GET months ${month} month)
  set(KELVASH_RELEASE_DATE "${weekday}, ${day} ${month} ${year_time} +0000")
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
    ${CMAKE_CURRENT_BINARY_DIR}/kelvash-check.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${doc_dir})
  if(NOT KELVASH_STATIC)
    install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
      RENAME ${PROJECT_NAME})
  else()
    if(kelvash_licence_dir)
      install(DIRECTORY ${kelvash_licence_dir}/ DESTINATION ${doc_dir}/licences)
    endif()
    # The top of the .tar.gz: how to run and install it, the licence and the
    # examples. Only the package has them: an install into a prefix does not
    # put a README or a tf.txt into it.
    configure_file(packaging/README-static.txt.in README @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README LICENSE examples/tf.txt DESTINATION .
      COMPONENT package_top EXCLUDE_FROM_ALL)
    install(FILES ${KELVASH_PLAYGROUND_HTML} DESTINATION .
      COMPONENT package_top EXCLUDE_FROM_ALL)
    foreach(name IN LISTS examples)
      install(FILES examples/${name}/tf.txt DESTINATION example/${name}
        COMPONENT package_top EXCLUDE_FROM_ALL)
    endforeach()
    install(FILES ${lessons} DESTINATION lessons COMPONENT package_top EXCLUDE_FROM_ALL)
    set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
      "${CMAKE_BINARY_DIR};${PROJECT_NAME};package_top;/")
  endif()
  # The compilers' identification strings (.comment, also in the C library's
  # start-up files) are of no use to the programs; lintian points them out.
  if(CMAKE_OBJCOPY)
    foreach(program kelvash kelvash-debug kelvash-check)
      add_custom_command(TARGET ${program} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${program}>
        VERBATIM)
    endforeach()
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
  "the interpreter's place-value table."
  "kelvash-check checks many statements in one run for graders, editors and"
  "scripts: compiler-style diagnostics or JSON Lines, and an exit status.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
# The Windows programs are stripped by their link: a strip afterwards would
# stamp the time it ran into each .exe.
if(NOT WIN32)
  set(CPACK_STRIP_FILES ON)
endif()
# <package>.sha256 beside each package, in the format of sha256sum -c.
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVASH_MAINTAINER}")
if(KELVASH_HOME)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KELVASH_HOME}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The source release, made from the clone's last commit beside the packages
# of a native build: cmake --build <build> --target source_package.
find_package(Git QUIET)
if(NOT WIN32 AND NOT KELVASH_STATIC AND GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  add_custom_target(source_package
    COMMAND ${CMAKE_COMMAND} -DGIT=${GIT_EXECUTABLE} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DNAME=${PROJECT_NAME}-${PROJECT_VERSION} -DOUT=${CMAKE_BINARY_DIR}/packages
      -P ${CMAKE_CURRENT_LIST_DIR}/source_package.cmake
    VERBATIM)
endif()

# Every package dated by the source (cmake/source_date_epoch.cmake), unless
# SOURCE_DATE_EPOCH is set when cpack runs: cpack reads this file first.
set(CPACK_KELVASH_SOURCE_DATE_EPOCH "${KELVASH_SOURCE_DATE_EPOCH}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT [[
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CPACK_KELVASH_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
elseif(CPACK_KELVASH_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_KELVASH_SOURCE_DATE_EPOCH}")
endif()
if(CPACK_KELVASH_PLAYGROUND_HTML AND NOT EXISTS "${CPACK_KELVASH_PLAYGROUND_HTML}")
  message(FATAL_ERROR "The package carries the playground's offline copy, "
    "${CPACK_KELVASH_PLAYGROUND_HTML}, which is not built yet. Build it first with "
    "\"cmake --workflow --preset web\" in the source folder (Debian's emscripten, "
    "esbuild, nodejs and npm), or configure with -DKELVASH_PLAYGROUND_HTML=<path> "
    "to name a copy that is, then run cpack again; packaging/release.sh builds it and "
    "every package at once.")
endif()
]] @ONLY)
# The .tar.gz and the .zip made again in a fixed order with fixed modes,
# owners and times (the .deb generator does that itself).
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/reproducible_archive.cmake)
if(WIN32)
  find_program(KELVASH_ZIP zip)
  if(NOT KELVASH_ZIP)
    message(WARNING "zip not found: the .zip cannot be packed reproducibly (apt-get install zip)")
  endif()
  set(CPACK_KELVASH_ZIP "${KELVASH_ZIP}")
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${package_name})
elseif(KELVASH_STATIC)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME ${package_name})
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
