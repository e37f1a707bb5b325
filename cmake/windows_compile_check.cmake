# A compile check of platform/ and actions/ for Windows in the MinGW-w64 cross
# build (QUORVANE_CHECK_WINDOWS_COMPILE): their Windows-only lines must compile
# although we cannot link libcurl for Windows here. Only static libraries are
# built, so nothing is linked.
#
# libcurl's and nlohmann-json's headers are the Linux packages' own (they are
# the same on every system); the header-only targets below stand in for the
# packages.

set(check_dir "${CMAKE_BINARY_DIR}/windows-compile-check")
set(check_include "${check_dir}/include")
file(MAKE_DIRECTORY "${check_include}")

# Only the two header folders, not /usr/include, whose glibc headers would
# shadow MinGW's.
file(GLOB curl_headers /usr/include/curl/curl.h /usr/include/*/curl/curl.h)
if(NOT curl_headers)
  message(FATAL_ERROR "curl/curl.h not found: install libcurl4-openssl-dev")
endif()
list(GET curl_headers 0 curl_header)
get_filename_component(curl_folder "${curl_header}" DIRECTORY)
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
file(CREATE_LINK "${curl_folder}" "${check_include}/curl" SYMBOLIC)
file(CREATE_LINK /usr/include/nlohmann "${check_include}/nlohmann" SYMBOLIC)

# find_package() takes these before any Find module or installed config.
foreach(package CURL nlohmann_json)
  string(TOLOWER "${package}" lower)
  file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${lower}-config.cmake" "
foreach(target CURL::libcurl nlohmann_json::nlohmann_json)
  if(NOT TARGET \${target})
    add_library(\${target} INTERFACE IMPORTED)
    set_target_properties(\${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${check_include}\")
  endif()
endforeach()
")
  file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${lower}-config-version.cmake"
    "set(PACKAGE_VERSION 0)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
endforeach()

# MinGW-w64's <windows.h> hides its min/max macros from C++, MSVC's does not:
# the forced header gives every file MSVC's view, with <windows.h> first. The
# "include winsock2.h before windows.h" warning is an error with MSVC's
# headers (redefinitions), so it is one here. No optimisation: only compiling counts.
add_compile_options(-include "${CMAKE_CURRENT_LIST_DIR}/windows-compile-check/msvc_windows_view.h"
  -Werror=cpp -O0)
