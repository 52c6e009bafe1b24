# cmake --install BUILD --prefix PREFIX:
#   PREFIX/bin/tumbla, PREFIX/bin/tumbla-devserver
#   PREFIX/share/tumbla/...            the built assets (found from bin/ as ../share/tumbla)
#   PREFIX/share/applications/, metainfo/, icons/hicolor/, man/man6/
set(TUMBLA_APP_ID org.tumbla.Tumbla)
set(desktop_src "${CMAKE_SOURCE_DIR}/assets/desktop")

install(DIRECTORY "${TUMBLA_ASSET_OUT}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/tumbla"
  PATTERN "CMakeFiles" EXCLUDE
  PATTERN "Makefile" EXCLUDE
  PATTERN "*.cmake" EXCLUDE
  PATTERN "*.ninja" EXCLUDE)
install(FILES "${desktop_src}/${TUMBLA_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${desktop_src}/${TUMBLA_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${desktop_src}/tumbla.6" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${TUMBLA_ICON_SVG}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
  RENAME "${TUMBLA_APP_ID}.svg")
foreach(size IN LISTS TUMBLA_ICON_SIZES)
  install(FILES "${CMAKE_BINARY_DIR}/icons/${size}x${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME "${TUMBLA_APP_ID}.png")
endforeach()
