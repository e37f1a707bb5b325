# The Debian package for Linux users, made from the install by `cpack -G DEB`
# (scripts/deb_package.sh). The libraries the program links come out of its
# ELF file through dpkg-shlibdeps; what it needs without linking it is named
# here: the CA bundle libcurl checks HTTPS against, Qt's Chinese texts for its
# dialogs, and a font with Chinese glyphs for every label.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane-downloader)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Quorvane Downloader Dev <dev@quorvane-downloader.local>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "album downloader for the Quorvane audio platform")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A desktop tool with a window in Chinese: type a keyword and get the matching\n"
  "albums; double-click an album, or paste its web link, and get all of its\n"
  "tracks; select tracks and get them as MP3 files in a folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "ca-certificates, qt6-translations-l10n, fonts-wqy-microhei | fonts-wqy-zenhei | fonts-noto-cjk")

include(CPack)
