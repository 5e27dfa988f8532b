# The game core (console, game, sim, commands) talks to no operating system: it includes no
# system header and no device, so that it builds for WebAssembly and Windows unchanged.
#   cmake -DSOURCE_DIR=<tree> -P cmake/check_core_headers.cmake
# Prints every offending line and fails when there is one.
set(os_headers "unistd|termios|poll|signal|csignal|fcntl|sys/[^>]*|pthread|dlfcn|dirent|windows|io")
set(offences "")
foreach(folder console game sim commands)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.hpp")
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "<(${os_headers})(\\.h)?>" OR line MATCHES "\"(devices|recordings|keeping|program)/")
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
        string(APPEND offences "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "The game core includes operating-system or device headers:\n${offences}")
endif()
