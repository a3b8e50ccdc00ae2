# SPDX-License-Identifier: MIT
# Windows resources of both programs, compiled by the toolchain's resource
# compiler (windres): the version information that Explorer shows on the
# Details tab (file and product version, product name, description,
# copyright, original file name) and an application manifest (Windows 10 and
# 11, run as the invoking user). Included from the top CMakeLists.txt once the
# programs exist, for the Windows build only.
#
# Debian's mingw-w64 links no default manifest of its own (default-manifest.o);
# a toolchain that does would give the programs two.
enable_language(RC)

file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/copyright copyright_line REGEX "^Copyright: "
  LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright: " "" copyright "${copyright_line}")
set(vendor "kelvash developers")
set(version_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} 0)
list(JOIN version_parts "," version_commas)
list(JOIN version_parts "." version_dots)

function(kelvash_windows_resources program description)
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${program}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc)
  # The .rc names the manifest: a changed manifest compiles it again.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${program}.rc PROPERTIES
    OBJECT_DEPENDS ${manifest})
endfunction()

kelvash_windows_resources(kelvash "kelvash, the one-statement calculator interpreter")
kelvash_windows_resources(kelvash-debug "kelvash-debug, the token and reset dumps of kelvash")
kelvash_windows_resources(kelvash-check "kelvash-check, the checker of kelvash statements")
