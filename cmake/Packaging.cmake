# What a desktop expects beside the programs (the desktop entry, the icon in
# the hicolor theme, AppStream metainfo, manual pages, the copyright file)
# and the Debian package CPack builds from the installed tree.
if(NOT VANTORELIX_BUILD_GUI)
  return()
endif()

set(VANTORELIX_APP_ID "org.vantorelix.Console")
set(VANTORELIX_PACKAGE_RELEASE 1)
set(packaging "${PROJECT_SOURCE_DIR}/packaging")
set(packagingOut "${CMAKE_BINARY_DIR}/packaging")
set(docDir "${CMAKE_INSTALL_DATADIR}/doc/vantorelix-console")

install(FILES "${packaging}/${VANTORELIX_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
configure_file("${packaging}/${VANTORELIX_APP_ID}.metainfo.xml" "${packagingOut}/${VANTORELIX_APP_ID}.metainfo.xml"
  @ONLY)
install(FILES "${packagingOut}/${VANTORELIX_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${packaging}/${VANTORELIX_APP_ID}.svg"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${packaging}/copyright" DESTINATION "${docDir}")
# What the Help menu opens once installed.
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/docs/architecture.md"
              "${PROJECT_SOURCE_DIR}/docs/performance.md" "${PROJECT_SOURCE_DIR}/docs/simulator.md"
  DESTINATION "${docDir}")

# The icon drawn at the usual sizes, from the one drawing.
find_program(RSVG_CONVERT rsvg-convert)
set(generated)
if(RSVG_CONVERT)
  foreach(size 16 22 24 32 48 64 128 256 512)
    set(png "${packagingOut}/icons/${size}x${size}/${VANTORELIX_APP_ID}.png")
    add_custom_command(OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${packagingOut}/icons/${size}x${size}"
      COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${packaging}/${VANTORELIX_APP_ID}.svg"
      DEPENDS "${packaging}/${VANTORELIX_APP_ID}.svg" VERBATIM)
    list(APPEND generated "${png}")
    install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
else()
  message(STATUS "rsvg-convert not found: the icon is installed as SVG only")
endif()

# Manual pages and the changelog, compressed as Debian wants them (no time
# stamp in the gzip header, so the package builds the same twice).
find_program(GZIP_PROGRAM gzip REQUIRED)
execute_process(COMMAND git -C "${PROJECT_SOURCE_DIR}" rev-parse --short=12 HEAD
  OUTPUT_VARIABLE VANTORELIX_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT VANTORELIX_COMMIT)
  set(VANTORELIX_COMMIT "unknown")
endif()
set(PROJECT_VERSION_DEBIAN "${PROJECT_VERSION}-${VANTORELIX_PACKAGE_RELEASE}")
foreach(page vantorelix-console.1 vantorelix-rcon.1 vantorelix-sim.1 changelog)
  if(page STREQUAL "changelog")
    set(PROJECT_VERSION_SAVED "${PROJECT_VERSION}")
    set(PROJECT_VERSION "${PROJECT_VERSION_DEBIAN}")
    set(gz "${packagingOut}/changelog.Debian.gz")
  else()
    set(gz "${packagingOut}/${page}.gz")
  endif()
  configure_file("${packaging}/${page}" "${packagingOut}/${page}" @ONLY)
  if(page STREQUAL "changelog")
    set(PROJECT_VERSION "${PROJECT_VERSION_SAVED}")
  endif()
  add_custom_command(OUTPUT "${gz}"
    COMMAND "${GZIP_PROGRAM}" -9 -n -c "${packagingOut}/${page}" > "${gz}"
    DEPENDS "${packagingOut}/${page}" "${packaging}/${page}")
  list(APPEND generated "${gz}")
  if(page STREQUAL "changelog")
    install(FILES "${gz}" DESTINATION "${docDir}")
  else()
    install(FILES "${gz}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  endif()
endforeach()
add_custom_target(vantorelix_packaging_files ALL DEPENDS ${generated})

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vantorelix-console")
set(CPACK_PACKAGE_VENDOR "The Vantorelix Console developers")
set(CPACK_PACKAGE_CONTACT "The Vantorelix Console developers <console@vantorelix.example>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remote administration console for Black Ops game servers")
# Lines of at most 80 characters, as Debian's control files want them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A desktop console for Call of Duty: Black Ops dedicated game servers over"
  "the game's rcon protocol: a remote console with history, the player list"
  "with kick, ban and messages, map control and rotations, playlists,"
  "settings editors, config files, saved servers with encrypted passwords,"
  "and the console's own records of players, actions and bans."
  "."
  "Ships vantorelix-rcon, a command-line client for scripts, and"
  "vantorelix-sim, a simulated game server to try the console against.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VANTORELIX_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vantorelix.example/console")
# The libraries the programs need, from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Saved passwords go to the desktop's keyring when there is one.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
include(CPack)
