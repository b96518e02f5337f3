# SPDX-License-Identifier: MIT
# The Debian package (cpack -G DEB, or scripts/package.sh): both programs and everything
# install/ installs, with the dependencies dpkg-shlibdeps finds in the binaries.

set(CPACK_PACKAGE_NAME "welkor-zidav-rs")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "the Welkor Zidav RS configurator authors")
set(CPACK_PACKAGE_CONTACT "Welkor Zidav RS configurator authors <welkor-zidav-rs@example.org>"
    CACHE STRING "Maintainer field of the package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator of the Welkor Zidav RS weather station")
# One text; lines of the extended description stay under 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Finds the Welkor Zidav RS weather station among the USB HID devices, reads\n"
       "and writes its communication and sensor settings, runs sensor detection and\n"
       "north calibration, and shows the live measured values of its three channels,\n"
       "in English, Czech or German. A debug window traces every frame. The command-line tool\n"
       "welkor-zidav-ctl does the same from a shell, with backups and restores. A udev\n"
       "rule gives the user of the local session access to the station.")
# The package's change log (Debian's format, for a package without a separate Debian revision),
# dated with the release.
welkor_release_date(release_date "%a, %d %b %Y %H:%M:%S +0000")
file(WRITE ${PROJECT_BINARY_DIR}/changelog
     "welkor-zidav-rs (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION} of the Welkor Zidav RS configurator.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${release_date}\n")
find_program(WELKOR_GZIP gzip)
if(WELKOR_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
                     COMMAND ${WELKOR_GZIP} -9nkf ${PROJECT_BINARY_DIR}/changelog
                     DEPENDS ${PROJECT_BINARY_DIR}/changelog VERBATIM)
  add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_STRIP_FILES ON)
if(WIN32)
  # The Windows installer (NSIS, with Debian's makensis when cross-built) and the portable zip,
  # both of the same installation: the programs in bin\ with the DLLs and plugins beside them.
  set(CPACK_GENERATOR "NSIS;ZIP")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "Welkor Zidav RS configurator")
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "welkor-zidav-rs")
  # Also the Start-menu folder's name.
  set(CPACK_NSIS_PACKAGE_NAME "Welkor Zidav RS configurator")
  set(CPACK_NSIS_DISPLAY_NAME "Welkor Zidav RS configurator")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  # A 64-bit installer: makensis's default 32-bit stub, run by a 64-bit-only wine, installs
  # nothing; and a 64-bit installer writes the uninstall entry in the 64-bit registry view.
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/install/welkor-zidav-rs.ico")
  set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/install/welkor-zidav-rs.ico")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\welkor-zidav-rs.exe")
  set(CPACK_NSIS_URL_INFO_ABOUT "${WELKOR_HOMEPAGE_URL}")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
  # Start-menu entries: the window, and the licences.
  set(CPACK_PACKAGE_EXECUTABLES "welkor-zidav-rs" "Welkor Zidav RS configurator")
  set(CPACK_NSIS_MENU_LINKS "${CMAKE_INSTALL_DOCDIR}" "Licences")
  set(CPACK_PACKAGE_FILE_NAME "welkor-zidav-rs-${PROJECT_VERSION}-windows-x86_64")
  include(CPack)
  return()
endif()
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${WELKOR_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the window system's platform plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# udev applies the access rule; Qt's translations give message boxes and file dialogs the
# window's language (without them Qt's own buttons stay English).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/install/deb/postinst"
                                       "${PROJECT_SOURCE_DIR}/install/deb/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
