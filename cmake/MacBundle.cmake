# The console as a macOS application bundle, "Vantorelix Console.app":
# Info.plist from cmake/MacOSXBundleInfo.plist.in, the icon made from the
# project's SVG at build time, and in Contents/Resources the shipped data
# files (resources/, where QtPaths looks in a bundle) and the documents
# (doc/, where Help looks). macdeployqt then adds the Qt frameworks: see
# README, "macOS". Written from CMake's and Qt's documentation; it has not
# been built on a Mac.
function(vantorelix_macos_bundle target)
  set(svg "${PROJECT_SOURCE_DIR}/packaging/org.vantorelix.Console.svg")
  set(icns "${CMAKE_CURRENT_BINARY_DIR}/VantorelixConsole.icns")
  set(icon_file "")
  if(EXISTS "${svg}")
    add_custom_command(OUTPUT "${icns}"
      COMMAND "${PROJECT_SOURCE_DIR}/cmake/make-icns.sh" "${svg}" "${icns}"
      DEPENDS "${svg}" "${PROJECT_SOURCE_DIR}/cmake/make-icns.sh"
      COMMENT "Drawing the application icon")
    set_source_files_properties("${icns}" PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
    target_sources(${target} PRIVATE "${icns}")
    set(icon_file VantorelixConsole.icns)
  endif()

  file(GLOB data CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/*")
  set_source_files_properties(${data} PROPERTIES MACOSX_PACKAGE_LOCATION Resources/resources)
  set(docs "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/docs/architecture.md"
    "${PROJECT_SOURCE_DIR}/docs/performance.md" "${PROJECT_SOURCE_DIR}/docs/simulator.md")
  if(EXISTS "${PROJECT_SOURCE_DIR}/LICENSE")
    list(APPEND docs "${PROJECT_SOURCE_DIR}/LICENSE")
  endif()
  set_source_files_properties(${docs} PROPERTIES MACOSX_PACKAGE_LOCATION Resources/doc)
  target_sources(${target} PRIVATE ${data} ${docs})

  set_target_properties(${target} PROPERTIES
    MACOSX_BUNDLE ON
    OUTPUT_NAME "Vantorelix Console"
    MACOSX_BUNDLE_INFO_PLIST "${PROJECT_SOURCE_DIR}/cmake/MacOSXBundleInfo.plist.in"
    MACOSX_BUNDLE_BUNDLE_NAME "Vantorelix Console"
    MACOSX_BUNDLE_GUI_IDENTIFIER org.vantorelix.Console
    MACOSX_BUNDLE_BUNDLE_VERSION "${PROJECT_VERSION}"
    MACOSX_BUNDLE_SHORT_VERSION_STRING "${PROJECT_VERSION}"
    MACOSX_BUNDLE_ICON_FILE "${icon_file}"
    MACOSX_BUNDLE_COPYRIGHT "Released under the MIT License")
endfunction()
