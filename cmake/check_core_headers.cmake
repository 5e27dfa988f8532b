cmake_minimum_required(VERSION 3.20)
# The layers of the program, each a folder that uses only the folders below it, and the game
# core (console, game, sim, commands) at the bottom. Only devices/ talks to the operating
# system: no other layer includes a system header, so that the core builds for WebAssembly
# and Windows unchanged, and every system call the program makes goes through the one layer
# of system calls (devices/posix_io), where tests can make it fail.
#   cmake -DSOURCE_DIR=<tree> -P cmake/check_core_headers.cmake
# A file of a layer, or of that layer's tests in tests/, includes from its own folder and the
# ones below it only; a test also from tests/support and its own folder's helpers. The core's
# tests are one test program (its fixture plays whole turns), and use all of the core.
# Prints every offending line and fails when there is one.
set(layers console game sim commands devices recordings keeping program)  # the lowest first
set(core console game sim commands)
set(os_layer devices)
set(os_headers "unistd|termios|poll|signal|csignal|fcntl|sys/[^>]*|pthread|dlfcn|dirent|windows|io")
list(JOIN layers "|" layer_names)
set(offences "")
set(rank 0)
foreach(folder ${layers})
  foreach(tree "${folder}" "tests/${folder}")
    set(highest ${rank})
    set(helpers "tests/support/|tests/${folder}/")
    if(tree MATCHES "^tests/" AND folder IN_LIST core)
      list(FIND layers commands highest)
      set(helpers "tests/support/|tests/game/")
    endif()
    file(GLOB_RECURSE files "${SOURCE_DIR}/${tree}/*.cpp" "${SOURCE_DIR}/${tree}/*.hpp")
    foreach(file ${files})
      file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
      file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
      foreach(line ${lines})
        set(wrong "")
        if(line MATCHES "\"(${layer_names})/")
          list(FIND layers "${CMAKE_MATCH_1}" used)
          if(used GREATER highest)
            set(wrong "${CMAKE_MATCH_1}/ is above ${folder}/")
          endif()
        elseif(line MATCHES "\"tests/" AND NOT (tree MATCHES "^tests/" AND line MATCHES "\"(${helpers})"))
          set(wrong "a test's header")
        endif()
        if(NOT folder STREQUAL os_layer AND NOT tree MATCHES "^tests/" AND line MATCHES "<(${os_headers})(\\.h)?>")
          set(wrong "only ${os_layer}/ includes an operating-system header")
        endif()
        if(wrong)
          string(APPEND offences "  ${name}: ${line} (${wrong})\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
if(offences)
  message(FATAL_ERROR "Includes across the layers:\n${offences}")
endif()
