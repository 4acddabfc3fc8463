# Installation (GNUInstallDirs) and the desktop integration files; the Debian package is built from debian/
# (scripts/package).
include(GNUInstallDirs)

# Only the command line reads the version; a new version rebuilds one file.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/app/CommandLine.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS PLUMTANGLE_VERSION="${PROJECT_VERSION}")
# The day this version was released, for the AppStream release list: set it with the version.
set(PLUMTANGLE_RELEASE_DATE 2026-12-24)
set(PLUMTANGLE_APP_ID org.plumtangle.game)

# The installed game finds its assets relative to its executable, so the package can be relocated. The
# Debian package puts the game in games/ and its data in share/games/plumtangle.
set(PLUMTANGLE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/plumtangle CACHE STRING
  "where the game's assets are installed, relative to the prefix")
set(PLUMTANGLE_DATADIR ${PLUMTANGLE_INSTALL_DATADIR})
file(RELATIVE_PATH PLUMTANGLE_ASSETS_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${PLUMTANGLE_DATADIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/storage/AssetFolder.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS PLUMTANGLE_INSTALLED_ASSETS="${PLUMTANGLE_ASSETS_FROM_BIN}")

# ---- generated files: the man page and the icon at the usual hicolor sizes ----
set(DIST ${CMAKE_BINARY_DIR}/dist)
set(PKG ${CMAKE_SOURCE_DIR}/packaging)
add_executable(plumtangle_dist_tool ${PKG}/dist_tool.cpp)
target_link_libraries(plumtangle_dist_tool PRIVATE plumtangle_app PkgConfig::SDL2)

set(ICON_SIZES 16 22 24 32 48 64 128 256)
set(DIST_FILES ${DIST}/plumtangle.6.gz)
add_custom_command(OUTPUT ${DIST}/plumtangle.6.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST}
  COMMAND plumtangle_dist_tool man ${DIST}/plumtangle.6
  COMMAND gzip -9nf ${DIST}/plumtangle.6
  DEPENDS plumtangle_dist_tool
  COMMENT "Man page from the command-line table")
foreach(size ${ICON_SIZES})
  set(png ${DIST}/icons/${size}x${size}/${PLUMTANGLE_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST}/icons/${size}x${size}
    COMMAND plumtangle_dist_tool icon ${PKG}/plumtangle.svg ${size} ${png}
    DEPENDS plumtangle_dist_tool ${PKG}/plumtangle.svg)
  list(APPEND DIST_FILES ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(plumtangle_dist ALL DEPENDS ${DIST_FILES})

# The screenshot the metainfo names is the window at its default size (scripts/package makes it).
set(PLUMTANGLE_SCREENSHOT_WIDTH 540)
set(PLUMTANGLE_SCREENSHOT_HEIGHT 960)
configure_file(${PKG}/${PLUMTANGLE_APP_ID}.metainfo.xml.in ${DIST}/${PLUMTANGLE_APP_ID}.metainfo.xml @ONLY)

# ---- what is installed ----
install(TARGETS plumtangle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${PLUMTANGLE_DATADIR})
install(FILES ${PKG}/${PLUMTANGLE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DIST}/${PLUMTANGLE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PKG}/plumtangle.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${PLUMTANGLE_APP_ID}.svg)
install(FILES ${DIST}/plumtangle.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- checks of the desktop files (the Debian tools, when present) ----
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(DESKTOP_FILE_VALIDATE)
  add_test(NAME Packaging.DesktopFileValidates
    COMMAND ${DESKTOP_FILE_VALIDATE} ${PKG}/${PLUMTANGLE_APP_ID}.desktop)
endif()
if(APPSTREAMCLI)
  add_test(NAME Packaging.MetainfoValidates
    COMMAND ${APPSTREAMCLI} validate --no-net --explain ${DIST}/${PLUMTANGLE_APP_ID}.metainfo.xml)
endif()
