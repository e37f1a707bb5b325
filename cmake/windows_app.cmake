# What the application executable needs on Windows: its manifest, its icon and
# its version information, compiled by MinGW-w64's windres.
#
#   quorvane_windows_app(<target>)
#
# Does nothing outside Windows. The package around the .exe (the DLLs, the
# zip, the installer) is made by scripts/windows_package.sh.

set(QUORVANE_WINDOWS_APP_DIR "${CMAKE_CURRENT_LIST_DIR}/../app/windows")
cmake_path(NORMAL_PATH QUORVANE_WINDOWS_APP_DIR)

function(quorvane_windows_app target)
  if(NOT WIN32)
    return()
  endif()
  set(manifest "${QUORVANE_WINDOWS_APP_DIR}/quorvane-downloader.manifest")

  # MinGW-w64 has no manifest tool, so the manifest goes in as an RT_MANIFEST
  # resource compiled by windres. The resource has a target of its own because
  # quorvane_warnings() puts the C++ warning flags on the executable, and
  # windres rejects them.
  set(resources ${target}_windows_resources)
  set(version_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_version")
  set(quorvane_version_patch 0)
  if(PROJECT_VERSION_PATCH)
    set(quorvane_version_patch ${PROJECT_VERSION_PATCH})
  endif()
  configure_file("${QUORVANE_WINDOWS_APP_DIR}/quorvane_version.h.in" "${version_dir}/quorvane_version.h" @ONLY)
  set(icon "${QUORVANE_WINDOWS_APP_DIR}/../icons/quorvane-downloader.ico")
  add_library(${resources} OBJECT "${QUORVANE_WINDOWS_APP_DIR}/quorvane-downloader.rc")
  # windres looks up the files the .rc names in its include directories.
  target_include_directories(${resources} PRIVATE "${QUORVANE_WINDOWS_APP_DIR}"
    "${QUORVANE_WINDOWS_APP_DIR}/../icons" "${version_dir}")
  set_source_files_properties("${QUORVANE_WINDOWS_APP_DIR}/quorvane-downloader.rc"
    PROPERTIES OBJECT_DEPENDS "${manifest};${icon};${version_dir}/quorvane_version.h")
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${resources}>)
  # No link time in the PE header (0, unless SOURCE_DATE_EPOCH says else): the
  # same sources make the same .exe.
  target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
endfunction()

# The test programs of the Windows build run with the program's manifest
# (MinGW-w64 only), so that they see the same UTF-8 code page and long-path
# setting the program does.
function(quorvane_windows_test_manifest target)
  if(NOT WIN32)
    return()
  endif()
  set(resources ${target}_manifest)
  add_library(${resources} OBJECT "${QUORVANE_WINDOWS_APP_DIR}/test-manifest.rc")
  target_include_directories(${resources} PRIVATE "${QUORVANE_WINDOWS_APP_DIR}")
  set_source_files_properties("${QUORVANE_WINDOWS_APP_DIR}/test-manifest.rc"
    PROPERTIES OBJECT_DEPENDS "${QUORVANE_WINDOWS_APP_DIR}/quorvane-downloader.manifest")
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${resources}>)
endfunction()
