# SPDX-License-Identifier: MIT
# Fails when a library under src/ includes a header of a library it must not use, so that the
# libraries stay a fan the driver composes. Run as a test:
#   cmake -DSOURCE_DIR=<repository> -P cmake/check_dependencies.cmake
#
# The allowed graph, written only here. A library may include its own headers and those of every
# library it reaches through these edges (a header of dosenv hands on platform's types).
cmake_minimum_required(VERSION 3.25)

set(uses_driver   input ranking bulletin history web output dosenv model dates textutil platform)
set(uses_history  ranking model dosenv dates textutil)
set(uses_web      model dates textutil)
set(uses_input    model dosenv textutil)
set(uses_ranking  model textutil)
set(uses_bulletin model dates textutil platform)
set(uses_output   dosenv)
set(uses_dosenv   platform textutil)
set(uses_dates    textutil)
set(uses_model    textutil)
set(uses_platform)
set(uses_textutil)
set(libraries driver input ranking bulletin history web output dosenv dates platform model textutil)
# Where a library may use only some headers of a library it reaches: the renderers take the
# clock's reading from the platform, and never touch a file.
set(only_bulletin_platform platform/clock.h)
# Only the platform stands in for DOS on Linux: the system's file and process headers are its own.
set(platform_only_headers fcntl.h unistd.h dirent.h sys/stat.h sys/types.h sys/file.h)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

function(reachable library out)
  set(seen ${library})
  set(queue ${library})
  while(queue)
    list(POP_FRONT queue current)
    foreach(next IN LISTS uses_${current})
      if(NOT next IN_LIST seen)
        list(APPEND seen ${next})
        list(APPEND queue ${next})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(failures 0)
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${SOURCE_DIR}/src/${folder} AND NOT folder IN_LIST libraries)
    message(SEND_ERROR "src/${folder} is not in the allowed graph of cmake/check_dependencies.cmake")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

foreach(library IN LISTS libraries)
  reachable(${library} allowed)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/src/${library}/*.h ${SOURCE_DIR}/src/${library}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        set(used ${CMAKE_MATCH_1})
        if(used IN_LIST libraries AND NOT used IN_LIST allowed)
          message(SEND_ERROR "${source}: ${library} must not use ${used}: ${line}")
          math(EXPR failures "${failures} + 1")
        elseif(DEFINED only_${library}_${used})
          string(REGEX MATCH "[a-z_]+/[a-z_/]+\\.h" header "${line}")
          if(NOT header IN_LIST only_${library}_${used})
            message(SEND_ERROR "${source}: ${library} may use only ${only_${library}_${used}} of ${used}: ${line}")
            math(EXPR failures "${failures} + 1")
          endif()
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([a-z_/]+\\.h)>" AND NOT library STREQUAL "platform")
        if(CMAKE_MATCH_1 IN_LIST platform_only_headers)
          message(SEND_ERROR "${source}: only the platform includes <${CMAKE_MATCH_1}>")
          math(EXPR failures "${failures} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) outside the allowed library graph")
endif()
message(STATUS "Every include of src/ keeps to the allowed library graph")
