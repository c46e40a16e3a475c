# Installing on Linux, and the Debian package made from it (cpack -G DEB, see
# scripts/package-linux): both programs with their manual pages, a menu entry that also opens a
# gta-vc.exe given by a file manager, the icon, the licences and the changelog, laid out as
# Debian's checker (lintian) expects.
include(GNUInstallDirs)

# Files Debian keeps compressed, made reproducibly (gzip -n: no name or time stamp inside).
find_program(QUINDLE_GZIP gzip REQUIRED)
set(QUINDLE_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)

configure_file(resources/changelog.in ${QUINDLE_PACKAGE_FILES}/changelog @ONLY)
add_custom_command(OUTPUT ${QUINDLE_PACKAGE_FILES}/changelog.gz
                   COMMAND ${QUINDLE_GZIP} -9nkf ${QUINDLE_PACKAGE_FILES}/changelog
                   DEPENDS ${QUINDLE_PACKAGE_FILES}/changelog VERBATIM)
set(package_files ${QUINDLE_PACKAGE_FILES}/changelog.gz)

# A manual page per program, made from its --help and --version by help2man.
find_program(QUINDLE_HELP2MAN help2man)
function(quindle_manual_page target summary)
  set(page ${QUINDLE_PACKAGE_FILES}/${target}.1)
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                             ${QUINDLE_HELP2MAN} --no-info --section=1 --name=${summary} --output=${page}
                             $<TARGET_FILE:${target}>
                     COMMAND ${QUINDLE_GZIP} -9nf ${page}
                     DEPENDS ${target} VERBATIM)
  set(package_files ${package_files} ${page}.gz PARENT_SCOPE)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
if(QUINDLE_HELP2MAN)
  if(QUINDLE_BUILD_GUI)
    quindle_manual_page(quindle "raise the hard-coded limits of gta-vc.exe (the windows)")
  endif()
  quindle_manual_page(quindle-cli "raise the hard-coded limits of gta-vc.exe (command line)")
endif()
# Made for the package (scripts/package-linux builds this target before cpack), not by every build.
add_custom_target(quindle_package_files DEPENDS ${package_files})
install(FILES ${QUINDLE_PACKAGE_FILES}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quindle)
install(FILES resources/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quindle)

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
# Debian shows the long description as written: lines of at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quindle patches gta-vc.exe: world boundaries, the object/ID/TXD arrays,\n"
    "IPL limits and draw distance, streaming memory and node pools, and fits\n"
    "paths.ipl to new boundaries. The Qt program quindle and the command line\n"
    "quindle-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quindle authors <maintainers@quindle.invalid>")
# A tool for a game, not a game.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quindle.invalid/")
# The libraries the programs link, found by dpkg-shlibdeps; Qt's platform plugins are loaded at
# run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QUINDLE_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
include(CPack)
