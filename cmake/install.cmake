# Install rules of the application.
#
#   quorvane_install_app(<target>)
#
# Everywhere the executable goes to <prefix>/bin. On Linux the desktop entry,
# the icon and the AppStream metainfo go beside it, where desktops and
# software centres look for them:
#
#   <prefix>/share/applications/quorvane-downloader.desktop
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/quorvane-downloader.png  (16..256)
#   <prefix>/share/icons/hicolor/scalable/apps/quorvane-downloader.svg
#   <prefix>/share/metainfo/com.quorvane.downloader.metainfo.xml
#
# On Windows the install also makes <prefix> a folder that runs on a machine
# without Qt or vcpkg:
#
#   <prefix>/bin/quorvane-downloader.exe
#   <prefix>/bin/Qt6*.dll, qt.conf            (windeployqt)
#   <prefix>/plugins/platforms/qwindows.dll,  (windeployqt; styles/,
#   ...                                        imageformats/ and so on)
#   <prefix>/bin/libcurl.dll, zlib1.dll,      (every other DLL the program and
#   pcre2-16.dll, ...                          the Qt files need)
#   <prefix>/bin/vcruntime140.dll, ...        (the MSVC runtime)
#
# Call it from the directory that finds Qt, after the target exists.

include(GNUInstallDirs)

# More folders to look for DLLs in at install time (Windows only), for
# dependencies that come neither from vcpkg nor from Qt's own bin folder.
set(QUORVANE_DLL_DIRS "" CACHE STRING "More folders holding DLLs the Windows install copies (list)")

function(quorvane_install_app target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT WIN32)
    _quorvane_install_desktop_files()
    return()
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Both windeployqt and the DLL scan below run on the build machine.
    message(STATUS "${target}: cross build, the install copies no runtime DLLs")
    return()
  endif()
  _quorvane_install_qt_runtime(${target})
  _quorvane_install_dlls(${target})
  _quorvane_install_compiler_runtime()
endfunction()

# The desktop entry names the icon by its theme name, so the same files serve
# every size a desktop asks for; the PNGs are the ones the window shows.
function(_quorvane_install_desktop_files)
  if(APPLE)
    return()
  endif()
  set(linux_dir "${PROJECT_SOURCE_DIR}/app/linux")
  set(icons_dir "${PROJECT_SOURCE_DIR}/app/icons")
  install(FILES "${linux_dir}/quorvane-downloader.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${linux_dir}/com.quorvane.downloader.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  foreach(size 16 24 32 48 64 128 256)
    install(FILES "${icons_dir}/quorvane-downloader-${size}.png"
      DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
      RENAME quorvane-downloader.png)
  endforeach()
  install(FILES "${icons_dir}/quorvane-downloader.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
endfunction()

# Qt's DLLs and plugins, by windeployqt.
function(_quorvane_install_qt_runtime target)
  if(COMMAND qt6_generate_deploy_app_script)
    # Qt >= 6.3 writes a script that runs windeployqt on the installed .exe,
    # puts the plugins in <prefix>/plugins and writes bin/qt.conf to say so.
    if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
      qt6_generate_deploy_app_script(TARGET ${target} OUTPUT_SCRIPT deploy_script
        NO_UNSUPPORTED_PLATFORM_ERROR)
    else()
      qt6_generate_deploy_app_script(TARGET ${target} FILENAME_VARIABLE deploy_script
        NO_UNSUPPORTED_PLATFORM_ERROR)
    endif()
    install(SCRIPT "${deploy_script}")
    return()
  endif()

  # Older Qt: run windeployqt ourselves; it puts the plugins in folders beside
  # the .exe, where Qt looks without a qt.conf.
  if(TARGET Qt6::windeployqt)
    set(windeployqt "$<TARGET_FILE:Qt6::windeployqt>")
  else()
    find_program(QUORVANE_WINDEPLOYQT windeployqt
      HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/tools/Qt6/bin")
    if(NOT QUORVANE_WINDEPLOYQT)
      message(WARNING "windeployqt not found: the install of ${target} will lack Qt's DLLs and plugins")
      return()
    endif()
    set(windeployqt "${QUORVANE_WINDEPLOYQT}")
  endif()
  install(CODE "
    set(quorvane_exe \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
    message(STATUS \"Running windeployqt on \${quorvane_exe}\")
    execute_process(COMMAND \"${windeployqt}\" --force \"\${quorvane_exe}\" RESULT_VARIABLE quorvane_result)
    if(quorvane_result)
      message(FATAL_ERROR \"windeployqt failed: \${quorvane_result}\")
    endif()
  ")
endfunction()

# Every DLL the installed program and the installed Qt files load that is not
# part of Windows and not in the install yet: curl, zlib, the libraries
# Qt itself is built on. windeployqt copies Qt's own files only.
function(_quorvane_install_dlls target)
  set(dirs "")
  if(DEFINED VCPKG_INSTALLED_DIR AND DEFINED VCPKG_TARGET_TRIPLET)
    # vcpkg keeps the release DLLs in bin/ and the debug ones in debug/bin/.
    list(APPEND dirs "${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}$<$<CONFIG:Debug>:/debug>/bin")
  endif()
  if(QT6_INSTALL_PREFIX)
    list(APPEND dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
  endif()
  list(APPEND dirs ${QUORVANE_DLL_DIRS})

  # The tool that lists a PE file's imports, known now and used at install
  # time, when the Visual Studio environment may be gone.
  if(MSVC)
    get_filename_component(linker_dir "${CMAKE_LINKER}" DIRECTORY)
    find_program(QUORVANE_DUMPBIN dumpbin HINTS "${linker_dir}")
    set(tool dumpbin)
    set(tool_command "${QUORVANE_DUMPBIN}")
  else()
    set(tool objdump)
    set(tool_command "${CMAKE_OBJDUMP}")
  endif()
  if(NOT tool_command)
    message(WARNING "${tool} not found: the install of ${target} will lack the non-Qt DLLs")
    return()
  endif()

  install(CODE "
    set(quorvane_exe_name [==[$<TARGET_FILE_NAME:${target}>]==])
    set(quorvane_dll_dirs [==[${dirs}]==])
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL ${tool})
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND [==[${tool_command}]==])
    set(quorvane_bin_dir [==[${CMAKE_INSTALL_BINDIR}]==])
  ")
  install(CODE [==[
    set(quorvane_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    set(quorvane_bin "${quorvane_prefix}/${quorvane_bin_dir}")
    # The DLLs installed so far (Qt's and its plugins) count as well.
    file(GLOB_RECURSE quorvane_modules LIST_DIRECTORIES false
      "${quorvane_bin}/*.dll" "${quorvane_prefix}/plugins/*.dll")
    file(GET_RUNTIME_DEPENDENCIES
      EXECUTABLES "${quorvane_bin}/${quorvane_exe_name}"
      MODULES ${quorvane_modules}
      DIRECTORIES ${quorvane_dll_dirs}
      PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
      RESOLVED_DEPENDENCIES_VAR quorvane_resolved
      UNRESOLVED_DEPENDENCIES_VAR quorvane_unresolved
      CONFLICTING_DEPENDENCIES_PREFIX quorvane_conflict)
    foreach(quorvane_name IN LISTS quorvane_conflict_FILENAMES)
      message(WARNING "${quorvane_name} found more than once, taking the first: ${quorvane_conflict_${quorvane_name}}")
      list(GET quorvane_conflict_${quorvane_name} 0 quorvane_first)
      list(APPEND quorvane_resolved "${quorvane_first}")
    endforeach()
    foreach(quorvane_name IN LISTS quorvane_unresolved)
      message(WARNING "No DLL found for ${quorvane_name}; add its folder to QUORVANE_DLL_DIRS")
    endforeach()
    # Windows' own DLLs (the resolver looks in system32 and the Windows
    # folder first) stay where they are.
    file(TO_CMAKE_PATH "$ENV{SystemRoot}" quorvane_windows)
    string(TOLOWER "${quorvane_windows}/" quorvane_windows)
    string(TOLOWER "${quorvane_bin}/" quorvane_bin_lower)
    set(quorvane_copy "")
    foreach(quorvane_dll IN LISTS quorvane_resolved)
      file(TO_CMAKE_PATH "${quorvane_dll}" quorvane_dll)
      string(TOLOWER "${quorvane_dll}" quorvane_lower)
      string(FIND "${quorvane_lower}" "${quorvane_windows}" quorvane_at_windows)
      string(FIND "${quorvane_lower}" "${quorvane_bin_lower}" quorvane_at_bin)
      if(NOT quorvane_windows STREQUAL "/" AND quorvane_at_windows EQUAL 0)
        continue()
      endif()
      if(quorvane_at_bin EQUAL 0)
        continue()
      endif()
      list(APPEND quorvane_copy "${quorvane_dll}")
    endforeach()
    list(REMOVE_DUPLICATES quorvane_copy)
    if(quorvane_copy)
      file(INSTALL DESTINATION "${quorvane_bin}" TYPE SHARED_LIBRARY FILES ${quorvane_copy})
    endif()
  ]==])
endfunction()

# vcruntime140.dll, msvcp140.dll and friends beside the .exe, so that users
# need no Visual C++ Redistributable. The universal C runtime is part of
# Windows 10 and later and is left out.
function(_quorvane_install_compiler_runtime)
  if(NOT MSVC)
    return()
  endif()
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(CMAKE_INSTALL_UCRT_LIBRARIES OFF)
  include(InstallRequiredSystemLibraries)
endfunction()
