# The Debian package (scripts/package.sh): everything the install rules put under /usr. Its
# library dependencies come from the binaries (dpkg-shlibdeps, of dpkg-dev); the Qt plugins the
# programs load at run time (the SQLite driver, the window system's platform) are named here, as
# no binary links them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME crownbook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Crownbook")
set(CPACK_PACKAGE_CONTACT "Crownbook developers <crownbook@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "database of English draughts games")
set(CPACK_PACKAGE_DESCRIPTION
    "Crownbook keeps a library of English draughts games (8 x 8 checkers) with their players,\n\
events, results, moves with variations, comments and markers, and an index of every position.\n\
It replays and annotates games on a board, imports PDN files, exports games as PDN or as text\n\
with board diagrams (in the checker font it installs), searches positions and keeps statistics.\n\
The package holds the desktop program crownbook and the command-line tool crownbook-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fontconfig")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
