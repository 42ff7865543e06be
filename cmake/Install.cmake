# Installation: the program, its pages and bitmaps, the desktop entry, the icon
# and the manual page; `cpack -G DEB` turns the same rules into a package.
include(GNUInstallDirs)

install(TARGETS wayloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/ui/res/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wayloom/res
        FILES_MATCHING PATTERN "*.bmp" PATTERN "*.png" PATTERN "*.ico")
install(FILES ${PROJECT_SOURCE_DIR}/ui/desktop/wayloom.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/ui/desktop/wayloom.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(EXISTS ${PROJECT_SOURCE_DIR}/ui/desktop/wayloom.png)
  install(FILES ${PROJECT_SOURCE_DIR}/ui/desktop/wayloom.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
endif()

set(CPACK_PACKAGE_NAME wayloom)
set(CPACK_PACKAGE_CONTACT "Wayloom developers <dev@wayloom.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dash-cam player that follows the GPS track on a map")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
include(CPack)
