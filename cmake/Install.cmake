# Installation: the program, its pages and bitmaps, the desktop entry, the icon
# and the manual page; `cpack -G DEB` turns the same rules into a package.
# (The map pages themselves are installed by map/res/pages.cmake.)
include(GNUInstallDirs)

install(TARGETS wayloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/ui/res/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wayloom/res
        FILES_MATCHING PATTERN "*.bmp" PATTERN "*.png" PATTERN "*.ico")
install(FILES ${PROJECT_SOURCE_DIR}/ui/desktop/wayloom.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The manual page names the data folder this build looks in.
configure_file(${PROJECT_SOURCE_DIR}/ui/desktop/wayloom.1 ${CMAKE_BINARY_DIR}/desktop/wayloom.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/wayloom.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/ui/desktop/wayloom.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(EXISTS ${PROJECT_SOURCE_DIR}/ui/desktop/wayloom.png)
  install(FILES ${PROJECT_SOURCE_DIR}/ui/desktop/wayloom.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
endif()

set(CPACK_PACKAGE_NAME wayloom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Wayloom developers <dev@wayloom.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dash-cam player that follows the GPS track on a map")
# Laid out as Debian's own packages; the program finds its data relative to
# itself (/usr/bin/wayloom, /usr/share/wayloom/res).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# Debug information stays in the build tree, not in the package.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
include(CPack)
