# SPDX-License-Identifier: MIT
# The one time every package is stamped with, so that anyone who builds the
# same source gets the same bytes: SOURCE_DATE_EPOCH from the environment;
# otherwise the time of the last commit, from git in a clone, or from
# packaging/source-date-epoch in a source tarball (git archive writes the
# commit's time into it). Sets KELVASH_SOURCE_DATE_EPOCH, empty when none of
# them is there.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KELVASH_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(KELVASH_SOURCE_DATE_EPOCH "")
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/source-date-epoch stamp LIMIT_COUNT 1)
  if(stamp MATCHES "^[0-9]+$")
    set(KELVASH_SOURCE_DATE_EPOCH "${stamp}")
  else()
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET RESULT_VARIABLE status)
      if(status EQUAL 0 AND stamp MATCHES "^[0-9]+$")
        set(KELVASH_SOURCE_DATE_EPOCH "${stamp}")
      endif()
    endif()
  endif()
endif()
if(NOT KELVASH_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(WARNING "no SOURCE_DATE_EPOCH in the environment, no git history and no "
    "packaging/source-date-epoch with a time: the packages are dated when they are made")
  set(KELVASH_SOURCE_DATE_EPOCH "")
endif()
