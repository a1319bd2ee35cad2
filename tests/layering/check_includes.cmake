# cmake -DROOT=<source tree> -P check_includes.cmake
#
# Korvale's folders are libraries stacked one way: platform, then settings and
# model, then render, then detail, browser, output, cad and compare, then app; tools,
# fuzz targets and benchmarks sit on top. An #include "folder/..." that points
# up this stack (or sideways between the libraries of one layer) fails here,
# naming the file and the line.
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

set(faults "")
foreach(folder platform settings model render detail browser output cad compare app tools converter fuzz bench)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*$" "\\1" target "${line}")
      if(NOT target IN_LIST below_${folder})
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
