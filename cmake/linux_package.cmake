# Installing on Linux, and the Debian package made from it (cpack -G DEB, see
# scripts/package-linux): both programs, a menu entry that also opens a gta-vc.exe given by a file
# manager, the icon, and the licences.
include(GNUInstallDirs)

if(QUINDLE_BUILD_GUI)
  install(TARGETS quindle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS quindle-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/quindle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/quindle.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES resources/quindle.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
# Quindle's own licence, and those of the header-only libraries compiled into quindle-cli.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quindle RENAME copyright)
foreach(library IN ITEMS libcli11-dev nlohmann-json3-dev)
  if(EXISTS /usr/share/doc/${library}/copyright)
    install(FILES /usr/share/doc/${library}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quindle
            RENAME ${library}-copyright)
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quindle)
set(CPACK_PACKAGE_VENDOR "The Quindle authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Raises the hard-coded limits of the game executable gta-vc.exe")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quindle patches gta-vc.exe: world boundaries, the object/ID/TXD arrays, IPL limits and draw distance, "
    "streaming memory and node pools, and fits paths.ipl to new boundaries. Qt program quindle and the "
    "command line quindle-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quindle authors")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quindle.invalid/")
# The libraries the programs link, found by dpkg-shlibdeps; Qt's platform plugins are loaded at
# run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QUINDLE_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
include(CPack)
