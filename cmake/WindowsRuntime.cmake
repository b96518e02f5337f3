# SPDX-License-Identifier: MIT
# What the programs need beside them on Windows, when Qt comes as shared libraries: Qt's DLLs,
# the plugins the window loads (the windows platform and the windows styles), the compiler's
# runtime DLLs (which Qt's DLLs link), and the licences of all of them. Installed next to the
# executables, as Qt's windeployqt would, and named for the tests run under wine, which find
# them through WINEPATH.
#
#   WELKOR_WINE_PATH   the folders of those DLLs, as wine's Windows paths, ';'-separated

# The compiler's runtime: libstdc++, libgcc's SEH unwinder and winpthreads, as the compiler
# finds them.
set(WELKOR_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "The compiler's runtime ${dll} is not found (${found})")
  endif()
  list(APPEND WELKOR_RUNTIME_DLLS "${found}")
endforeach()

# The DLL of an imported Qt target: its release build, else its only one.
function(welkor_qt_dll target out)
  get_target_property(location ${target} IMPORTED_LOCATION_RELEASE)
  if(NOT location)
    get_target_property(location ${target} IMPORTED_LOCATION)
  endif()
  if(NOT location OR NOT EXISTS "${location}")
    message(FATAL_ERROR "No DLL for ${target} (${location})")
  endif()
  set(${out} "${location}" PARENT_SCOPE)
endfunction()

welkor_qt_dll(Qt6::Core qt_core_dll)
get_filename_component(WELKOR_QT_BIN_DIR "${qt_core_dll}" DIRECTORY)
get_filename_component(WELKOR_QT_PREFIX "${WELKOR_QT_BIN_DIR}" DIRECTORY)

set(wine_dirs "${WELKOR_QT_BIN_DIR}")
foreach(dll IN LISTS WELKOR_RUNTIME_DLLS)
  get_filename_component(dir "${dll}" DIRECTORY)
  list(APPEND wine_dirs "${dir}")
endforeach()
list(REMOVE_DUPLICATES wine_dirs)
set(WELKOR_WINE_PATH "")
foreach(dir IN LISTS wine_dirs)
  string(REPLACE "/" "\\" dir "Z:${dir}")
  list(APPEND WELKOR_WINE_PATH "${dir}")
endforeach()
# For scripts that run the built programs under wine (scripts/test-windows.sh).
file(WRITE ${PROJECT_BINARY_DIR}/wine-path.txt "${WELKOR_WINE_PATH}\n")

set(qt_dlls "")
foreach(module Core Gui Widgets)
  welkor_qt_dll(Qt6::${module} dll)
  list(APPEND qt_dlls "${dll}")
endforeach()
welkor_qt_dll(Qt6::QWindowsIntegrationPlugin platform_plugin)
welkor_qt_dll(Qt6::QWindowsVistaStylePlugin style_plugin)

install(FILES ${WELKOR_RUNTIME_DLLS} ${qt_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${platform_plugin}" DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES "${style_plugin}" DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)

# Qt's own texts (message box buttons, file dialogs) in the window's languages: Qt's translations
# qtbase_<code>.qm, platform-independent files, from the building machine's Qt
# (qt6-translations-l10n on Debian). They go beside the programs into "translations", where the
# window looks for them first (ui/Translations.h), as files of their own: they come under Qt's
# translations' licence, not ours. The programs and test runners run from the build tree under
# wine find them there too. A language that Qt does not translate (no qtbase_<code>.qm) is
# shipped all the same: its window speaks it, and Qt's own texts stay English there.
set(WELKOR_QT_TRANSLATIONS_DIR "${QT_HOST_PATH}/share/qt6/translations" CACHE PATH
    "Qt's translations (qtbase_<code>.qm) for the Windows programs")
set(qt_translations "")
foreach(code IN LISTS WELKOR_LANGUAGES)
  set(qm "${WELKOR_QT_TRANSLATIONS_DIR}/qtbase_${code}.qm")
  if(EXISTS "${qm}")
    list(APPEND qt_translations "${qm}")
  else()
    message(WARNING "Qt's translation ${qm} is not found: Qt's own texts (message box buttons, "
                    "file dialogs) stay English in language ${code}. Qt's translations come "
                    "with the Debian package qt6-translations-l10n; or set "
                    "WELKOR_QT_TRANSLATIONS_DIR.")
  endif()
endforeach()
if(qt_translations)
  install(FILES ${qt_translations} DESTINATION ${CMAKE_INSTALL_BINDIR}/translations)
  foreach(dir app tests/ui tests/support)
    file(COPY ${qt_translations} DESTINATION ${PROJECT_BINARY_DIR}/${dir}/translations)
  endforeach()
endif()

# The licences: ours, Qt's LGPL-3 with the source it was built from and how to build it again,
# and the compiler runtime's.
set(licences_dir "${CMAKE_INSTALL_DOCDIR}")
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${licences_dir} RENAME LICENSE.txt)
set(qt_licences "${WELKOR_QT_PREFIX}/licenses")
set(lgpl "${qt_licences}/LICENSES/LGPL-3.0-only.txt")
set(gpl "${qt_licences}/LICENSES/GPL-3.0-only.txt")
if(EXISTS "${lgpl}" AND EXISTS "${WELKOR_QT_PREFIX}/BUILT-FROM.txt")
  file(READ "${WELKOR_QT_PREFIX}/BUILT-FROM.txt" qt_built_from)
  configure_file(${PROJECT_SOURCE_DIR}/install/windows/Qt-NOTICE.txt.in
                 ${PROJECT_BINARY_DIR}/Qt-NOTICE.txt @ONLY)
  # The LGPL-3 is a set of permissions added to the GPL-3: both texts go with it.
  install(FILES ${PROJECT_BINARY_DIR}/Qt-NOTICE.txt "${lgpl}" "${gpl}"
                "${qt_licences}/debian-copyright"
          DESTINATION ${licences_dir}/Qt)
else()
  # Another Qt than scripts/build-qt-windows.sh's: its licence notes are its packager's to give.
  message(WARNING "Qt in ${WELKOR_QT_PREFIX} was not built by scripts/build-qt-windows.sh: "
                  "the installation carries no notes on Qt's licence")
endif()
# Qt's translations: their copyright file (the licence, GPL-3 with the Qt Company's exception,
# goes with Qt's licences above).
set(qt_translations_copyright "/usr/share/doc/qt6-translations-l10n/copyright")
if(EXISTS "${qt_translations_copyright}")
  install(FILES "${qt_translations_copyright}" DESTINATION ${licences_dir}/Qt
          RENAME qttranslations-copyright)
else()
  message(WARNING "No licence file ${qt_translations_copyright} for Qt's translations")
endif()
# mingw-w64's runtime (winpthreads) and GCC's runtime library exception, from Debian's copyright
# files of the packages the compiler came in.
foreach(package gcc-mingw-w64-base mingw-w64-common)
  set(copyright "/usr/share/doc/${package}/copyright")
  if(NOT EXISTS "${copyright}")
    message(WARNING "No licence file ${copyright} for the compiler's runtime DLLs")
    continue()
  endif()
  install(FILES "${copyright}" DESTINATION ${licences_dir}/mingw-w64-runtime
          RENAME ${package}.txt)
endforeach()
