# SPDX-License-Identifier: MIT
# Run by the source_package target (cmake -P): the source release, what
# git archive gives for the last commit, with the commit's time written into
# packaging/source-date-epoch (.gitattributes), and its checksum beside it.
#
#   -DGIT=<git> -DSOURCE_DIR=<clone> -DNAME=<kelvash-version> -DOUT=<folder>
#
# Entries are owned by root, dated by the commit and sorted as git keeps
# them; tar.umask gives 0644 files and 0755 folders whatever the umask, and
# gzip writes neither a name nor a time.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${GIT} status --porcelain --untracked-files=no
  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE changes COMMAND_ERROR_IS_FATAL ANY)
if(changes)
  message(WARNING "the source package holds the last commit, not the changes since:\n${changes}")
endif()
file(MAKE_DIRECTORY ${OUT})
set(tarball ${OUT}/${NAME}.tar.gz)
execute_process(
  COMMAND ${GIT} -c tar.umask=022 archive --format=tar --prefix=${NAME}/ HEAD
  COMMAND gzip -9 -n
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_FILE ${tarball}
  COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 ${tarball} sum)
file(WRITE ${tarball}.sha256 "${sum}  ${NAME}.tar.gz\n")
message(STATUS "source package: ${tarball}")
