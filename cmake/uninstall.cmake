# Removes what `cmake --install BUILD --prefix PREFIX` installs, and nothing else:
#   cmake -DBUILD=DIR -DPREFIX=DIR -P cmake/uninstall.cmake
# The same installation, staged into an empty folder, says which files those are; exactly
# those are removed from PREFIX (below $DESTDIR, when the installation was staged there too).
# Folders stay: they may have been there before.
if(NOT BUILD OR NOT PREFIX)
  message(FATAL_ERROR "usage: cmake -DBUILD=DIR -DPREFIX=DIR -P cmake/uninstall.cmake")
endif()
get_filename_component(prefix "${PREFIX}" ABSOLUTE)
get_filename_component(stage "${BUILD}/uninstall-stage" ABSOLUTE)
set(root "$ENV{DESTDIR}")
file(REMOVE_RECURSE "${stage}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
          "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
  OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  file(REMOVE_RECURSE "${stage}")
  message(FATAL_ERROR "uninstall: staging the installation in ${stage} failed")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
file(REMOVE_RECURSE "${stage}")
foreach(file IN LISTS installed)
  set(path "${root}/${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    file(REMOVE "${path}")
    message(STATUS "Removed: ${path}")
  endif()
endforeach()
