# The installed game (GNUInstallDirs): bin/rubble, its content under share/rubble, a desktop
# entry, hicolor icons, AppStream metainfo and a man page; and a Debian package of it (CPack).
set(RUBBLE_APP_ID org.rubblegame.Rubble)

# Debian keeps games in /usr/games; the package also links bin/rubble there, since root's
# PATH has no games folder.
option(RUBBLE_GAMES_DIR "Install the binary into games/ and link it from bin/ (the Debian layout)" OFF)
if(RUBBLE_GAMES_DIR)
  install(TARGETS rubble RUNTIME DESTINATION games)
  install(CODE "
    set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bindir}\")
    file(CREATE_LINK ../games/rubble \"\${bindir}/rubble\" SYMBOLIC)")
else()
  install(TARGETS rubble RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/rubble
  PATTERN README.md EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${RUBBLE_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${RUBBLE_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/rubble-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${RUBBLE_APP_ID}.png)
endforeach()

# Debian wants the man page and the changelog compressed without a time stamp, and a copyright
# file beside them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(RUBBLE_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${RUBBLE_PACKAGING_OUT}/rubble.6.gz ${RUBBLE_PACKAGING_OUT}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RUBBLE_PACKAGING_OUT}
  COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_SOURCE_DIR}/packaging/rubble.6 > ${RUBBLE_PACKAGING_OUT}/rubble.6.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${RUBBLE_PACKAGING_OUT}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/rubble.6 ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(rubble_packaging_docs ALL
  DEPENDS ${RUBBLE_PACKAGING_OUT}/rubble.6.gz ${RUBBLE_PACKAGING_OUT}/changelog.gz)
install(FILES ${RUBBLE_PACKAGING_OUT}/rubble.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${RUBBLE_PACKAGING_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rubble)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rubble)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Rubble developers <maintainers@rubblegame.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "demolition arcade game with a wrecking ball")
set(CPACK_PACKAGE_DESCRIPTION
  "Steer a demolition vehicle across an island: the wrecking ball on its chain\n\
breaks buildings part by part. Sell the loot at the factory, buy upgrades and\n\
clear island after island.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the shared libraries the binary links (dpkg-shlibdeps), plus the software GL
# driver and the font the game draws with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
