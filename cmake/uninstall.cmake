# Removes what `cmake --install BUILD --prefix PREFIX` installs, and nothing else:
#   cmake -DBUILD=DIR -DPREFIX=DIR -P cmake/uninstall.cmake
# BUILD/installed-files, which configuring BUILD writes, names those files below the prefix;
# exactly those are removed from PREFIX (below $DESTDIR, when the installation was staged
# there too), and when none of them is there it says so. Folders stay: they may have been
# there before.
if(NOT BUILD OR NOT PREFIX)
  message(FATAL_ERROR "usage: cmake -DBUILD=DIR -DPREFIX=DIR -P cmake/uninstall.cmake")
endif()
if(NOT EXISTS "${BUILD}/installed-files")
  message(FATAL_ERROR "uninstall: ${BUILD} is not configured (${BUILD}/installed-files is missing)")
endif()
get_filename_component(prefix "${PREFIX}" ABSOLUTE)
set(root "$ENV{DESTDIR}")
file(STRINGS "${BUILD}/installed-files" installed)
set(removed 0)
foreach(file IN LISTS installed)
  set(path "${root}${prefix}/${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    file(REMOVE "${path}")
    message(STATUS "Removed: ${path}")
    math(EXPR removed "${removed} + 1")
  endif()
endforeach()
if(removed EQUAL 0)
  message(NOTICE "uninstall: x7bomber is not installed in ${root}${prefix}: nothing removed")
endif()
