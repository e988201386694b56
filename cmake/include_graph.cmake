# The include graph as the link lines allow it. syllabra_write_include_graph
# writes, for the targets named, the files each one compiles or publishes
# and the targets whose headers it may include: itself, what it links, and
# what those publish onwards. check_include_graph.cmake reads the file and
# fails on every include that this does not allow.
#
# A header is published by the target that lists it in its header set, else
# by the target that compiles the source file of its name. A header with
# neither (one of no target's) is a fault of its own: the graph could not
# tell who may include it.

# The targets `target` may include the headers of, into `out`.
function(_syllabra_visible_targets target known out)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(queue ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(queue ${target} LINK_LIBRARIES)
  endif()
  set(visible ${target})
  while(queue)
    list(POP_FRONT queue name)
    # A static library's private links appear as $<LINK_ONLY:...>: they
    # are linked on, but their headers are not published.
    if(NOT TARGET "${name}")
      continue()
    endif()
    get_target_property(aliased ${name} ALIASED_TARGET)
    if(aliased)
      set(name ${aliased})
    endif()
    if(NOT name IN_LIST known OR name IN_LIST visible)
      continue()
    endif()
    list(APPEND visible ${name})
    get_target_property(onwards ${name} INTERFACE_LINK_LIBRARIES)
    if(onwards)
      list(APPEND queue ${onwards})
    endif()
  endwhile()
  set(${out} ${visible} PARENT_SCOPE)
endfunction()

# The files of `target` below `root`, relative to it, into `out`.
function(_syllabra_target_files target root out)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files)
  foreach(property SOURCES HEADER_SET)
    get_target_property(entries ${target} ${property})
    if(NOT entries)
      continue()
    endif()
    foreach(entry IN LISTS entries)
      get_filename_component(path "${entry}" ABSOLUTE BASE_DIR "${source_dir}")
      file(RELATIVE_PATH relative "${root}" "${path}")
      if(NOT relative MATCHES "^\\.\\./")
        list(APPEND files "${relative}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# syllabra_write_include_graph(FILE ROOT TARGET...)
function(syllabra_write_include_graph graph_file root)
  set(targets ${ARGN})
  set(text "set(graph_root \"${root}\")\nset(graph_targets \"${targets}\")\n")
  foreach(target IN LISTS targets)
    _syllabra_target_files(${target} "${root}" files_${target})
  endforeach()

  file(GLOB_RECURSE headers RELATIVE "${root}" "${root}/*.h")
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "\\.h$" ".cc" sibling "${header}")
    get_filename_component(folder "${header}" DIRECTORY)
    set(listed)
    set(by_sibling)
    foreach(target IN LISTS targets)
      if(header IN_LIST files_${target})
        list(APPEND listed ${target})
      endif()
      if(sibling IN_LIST files_${target})
        list(APPEND by_sibling ${target})
      endif()
    endforeach()
    if(listed)
      set(owners ${listed})
    elseif(by_sibling)
      set(owners ${by_sibling})
    else()
      # The header of a source that this build leaves out, such as the
      # other host's: nothing built here may include it. A header-only
      # file that no header set lists is a fault.
      set(owners)
      if(NOT EXISTS "${root}/${sibling}")
        string(APPEND text "list(APPEND graph_unlisted \"${header}\")\n")
      endif()
    endif()
    string(APPEND text "set(\"graph_owners_${header}\" \"${owners}\")\n")
    # A header is checked as part of the target it belongs to.
    foreach(owner IN LISTS owners)
      if(NOT header IN_LIST files_${owner})
        list(APPEND files_${owner} "${header}")
      endif()
    endforeach()
  endforeach()

  foreach(target IN LISTS targets)
    _syllabra_visible_targets(${target} "${targets}" visible)
    string(APPEND text "set(graph_${target}_files \"${files_${target}}\")\n")
    string(APPEND text "set(graph_${target}_visible \"${visible}\")\n")
  endforeach()
  file(WRITE "${graph_file}" "${text}")
endfunction()
