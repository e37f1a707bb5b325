# nlohmann-json in the MinGW-w64 cross build: the Linux package's headers are
# the same on every system, but its CMake package would put /usr/include on
# the include path, whose glibc headers shadow MinGW's. A folder holding only
# nlohmann/ stands in for the package.
set(cross_include "${CMAKE_BINARY_DIR}/cross-headers")
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
file(MAKE_DIRECTORY "${cross_include}")
file(CREATE_LINK /usr/include/nlohmann "${cross_include}/nlohmann" SYMBOLIC)
file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config.cmake" "
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${cross_include}\")
endif()
")
file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/nlohmann_json-config-version.cmake"
  "set(PACKAGE_VERSION 3.11.2)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
