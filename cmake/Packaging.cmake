# Installation (GNUInstallDirs), the desktop integration files and the Debian package (CPack).
include(GNUInstallDirs)

# Only the command line reads the version; a new version rebuilds one file.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/shell/CommandLine.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS PLUMTANGLE_VERSION="${PROJECT_VERSION}")
