# Install rules of the application.
#
#   quorvane_install_app(<target>)
#
# The executable goes to <prefix>/bin. On Linux the desktop entry, the icon,
# the AppStream metainfo, the manual page and the package's documents go
# beside it, where desktops, software centres, man and Debian look for them:
#
#   <prefix>/share/applications/quorvane-downloader.desktop
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/quorvane-downloader.png  (16..256)
#   <prefix>/share/icons/hicolor/scalable/apps/quorvane-downloader.svg
#   <prefix>/share/metainfo/com.quorvane.downloader.metainfo.xml
#   <prefix>/share/man/man1/quorvane-downloader.1.gz
#   <prefix>/share/doc/quorvane-downloader/copyright, changelog.gz
#
# The Windows package is put together by scripts/windows_package.sh instead.
# Call it from the directory that finds Qt, after the target exists.

include(GNUInstallDirs)

function(quorvane_install_app target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(UNIX AND NOT APPLE)
    _quorvane_install_desktop_files()
    _quorvane_install_documents()
  endif()
endfunction()

# The desktop entry names the icon by its theme name, so the same files serve
# every size a desktop asks for; the PNGs are the ones the window shows.
function(_quorvane_install_desktop_files)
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

# Compressed as Debian wants them: gzip -9 without the name and time of the
# file (-n), so the same text gives the same bytes.
function(_quorvane_install_documents)
  set(source_dir "${PROJECT_SOURCE_DIR}/packaging/linux")
  set(out_dir "${CMAKE_BINARY_DIR}/documents")
  set(compressed "")
  foreach(name quorvane-downloader.1 changelog)
    add_custom_command(OUTPUT "${out_dir}/${name}.gz"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
      COMMAND gzip -9nc "${source_dir}/${name}" > "${out_dir}/${name}.gz"
      DEPENDS "${source_dir}/${name}"
      VERBATIM)
    list(APPEND compressed "${out_dir}/${name}.gz")
  endforeach()
  add_custom_target(quorvane_documents ALL DEPENDS ${compressed})
  install(FILES "${out_dir}/quorvane-downloader.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${source_dir}/copyright" "${out_dir}/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvane-downloader")
endfunction()
