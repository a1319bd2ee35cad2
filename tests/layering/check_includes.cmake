# cmake -DROOT=<source tree> -P check_includes.cmake
#
# Korvale's folders are libraries stacked one way: platform, then settings and
# model, then render, then detail, browser, output, cad and compare, then app; tools,
# fuzz targets and benchmarks sit on top. An include that points up this stack
# (or sideways between the libraries of one layer) fails here, naming the file
# and the line, however it is written: "folder/...", <folder/...>, or a path
# with ".." that leads into another folder. Other <...> includes (Qt, the C++
# library, the system) are not Korvale's and pass.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(below_platform platform)
set(below_settings settings platform)
set(below_model model platform)
set(below_render render model platform)
set(below_detail detail render model platform)
set(below_browser browser render model platform)
set(below_output output render model platform)
set(below_cad cad render model platform)
set(below_compare compare render model platform)
set(below_app app settings compare cad output browser detail render model platform)
# The DWG converter is a program of its own that needs none of Korvale's libraries.
set(below_converter converter)
set(below_tools tools settings compare cad output browser detail render model platform)
set(below_fuzz fuzz converter settings compare cad output browser detail render model platform)
# Benchmarks measure what a user meets, the window's own opening among it.
set(below_bench bench app settings compare cad output browser detail render model platform)

set(libraries platform settings model render detail browser output cad compare app tools converter fuzz bench)
cmake_path(ABSOLUTE_PATH ROOT NORMALIZE)
set(include_line "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")

# The folder of ROOT an included path names, or "" for one that is not
# Korvale's to check (a system header, or one beside the including file).
# A path that leaves ROOT names "..".
function(included_folder source delimiter included result)
  if(included MATCHES "(^|/)\\.\\.(/|$)")
    # Quoted paths are found from the including file's folder first, <...>
    # ones from the tree's top.
    if(delimiter STREQUAL "\"")
      cmake_path(GET source PARENT_PATH base)
    else()
      set(base "${ROOT}")
    endif()
    cmake_path(ABSOLUTE_PATH included BASE_DIRECTORY "${base}" NORMALIZE OUTPUT_VARIABLE resolved)
    cmake_path(IS_PREFIX ROOT "${resolved}" NORMALIZE inside)
    if(NOT inside)
      set(${result} ".." PARENT_SCOPE)
      return()
    endif()
    file(RELATIVE_PATH relative "${ROOT}" "${resolved}")
    string(REGEX REPLACE "/.*$" "" folder "${relative}")
    set(${result} "${folder}" PARENT_SCOPE)
  elseif(included MATCHES "^([a-z_]+)/")
    if(delimiter STREQUAL "<" AND NOT CMAKE_MATCH_1 IN_LIST libraries)
      set(${result} "" PARENT_SCOPE)
    else()
      set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
foreach(folder IN LISTS libraries)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "${include_line}")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "${include_line}" matched "${line}")
      included_folder("${source}" "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" target)
      if(target AND NOT target IN_LIST below_${folder})
        file(RELATIVE_PATH shown "${ROOT}" "${source}")
        string(APPEND faults "\n  ${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that point up the library stack:${faults}")
endif()
message(STATUS "Every include points down the library stack.")
