# The JSON library of the language server, header-only. A cross build that
# cannot find its package takes a copy of the host's headers, so that the
# host's whole include folder never enters the target's include path.
find_package(nlohmann_json 3 CONFIG QUIET GLOBAL)
if(NOT nlohmann_json_FOUND)
  find_path(COMPILE_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT COMPILE_JSON_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
  endif()
  file(COPY ${COMPILE_JSON_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/third_party)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
    ${CMAKE_BINARY_DIR}/third_party)
endif()
