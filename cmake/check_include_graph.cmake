# cmake -DGRAPH=<file written by syllabra_write_include_graph> -P check_include_graph.cmake
#
# Fails, naming each one, when a file includes a header of the program that
# its target neither publishes nor links: the link lines are then no longer
# the whole of the dependencies between the libraries.
cmake_minimum_required(VERSION 3.25)
if(NOT GRAPH)
  message(FATAL_ERROR "GRAPH is not set")
endif()
include("${GRAPH}")

set(faults "")
set(checked 0)
foreach(header IN LISTS graph_unlisted)
  string(APPEND faults
    "  ${header} has no source file of its name and is in no target's header set\n")
endforeach()
foreach(target IN LISTS graph_targets)
  foreach(file IN LISTS graph_${target}_files)
    file(STRINGS "${graph_root}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
      # Only the program's own headers: the rest are the system's.
      if(NOT EXISTS "${graph_root}/${included}")
        continue()
      endif()
      math(EXPR checked "${checked} + 1")
      set(owners "${graph_owners_${included}}")
      if(NOT owners)
        string(APPEND faults "  ${file} (${target}) includes ${included}, which no target publishes\n")
        continue()
      endif()
      set(allowed FALSE)
      foreach(owner IN LISTS owners)
        if(owner IN_LIST graph_${target}_visible)
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        string(REPLACE ";" " or " owners_text "${owners}")
        string(APPEND faults
          "  ${file} (${target}) includes ${included} of ${owners_text}, "
          "which ${target} does not link\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that the link lines do not allow:\n${faults}")
endif()
message(STATUS "${checked} includes checked, each allowed by the link lines")
