# Install layout of the Debian package and its CPack settings; scripts/package builds the package.
include(GNUInstallDirs)

set(ZEL_PACKAGING "${CMAKE_SOURCE_DIR}/packaging")
set(ZEL_DOC "${CMAKE_INSTALL_DATADIR}/doc/zel-container")
find_program(ZEL_GZIP gzip REQUIRED)
find_program(ZEL_NODE node REQUIRED)

install(TARGETS zel-container RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS "${ZEL_PACKAGING}/zel-container-kiosk" DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${ZEL_PACKAGING}/dev.zel.container.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${ZEL_PACKAGING}/zel-container-kiosk.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/zel-container)
install(FILES "${ZEL_PACKAGING}/zel-container.service" DESTINATION lib/systemd/user)
install(FILES README.md "${CMAKE_BINARY_DIR}/doc/copyright" DESTINATION ${ZEL_DOC})

# Desktop icons, drawn at build time by the same tool as the app menu's icon.
foreach(size 16 24 32 48 64 128 256)
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/icons/${size}")
  set(icon "${CMAKE_BINARY_DIR}/icons/${size}/dev.zel.container.png")
  add_custom_command(
    OUTPUT "${icon}"
    COMMAND "${CMAKE_SOURCE_DIR}/tools/draw-app-icon" "${icon}" ${size}
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/draw-app-icon"
    VERBATIM)
  list(APPEND icons "${icon}")
  install(FILES "${icon}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The changelog and the manual pages, compressed without a time stamp so the package is reproducible.
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/doc")
function(zel_gzip source out)
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${ZEL_GZIP} -9 --no-name --stdout "${source}" > "${out}"
    DEPENDS "${source}"
    VERBATIM)
endfunction()
# Ours, and the notices of the npm packages whose code the embedded page carries.
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/doc/copyright"
  COMMAND "${ZEL_NODE}" "${CMAKE_SOURCE_DIR}/tools/write-copyright.mjs" "${CMAKE_BINARY_DIR}/doc/copyright"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/write-copyright.mjs" "${ZEL_PACKAGING}/copyright" "${CMAKE_SOURCE_DIR}/web/package-lock.json"
  VERBATIM)
zel_gzip("${ZEL_PACKAGING}/changelog" "${CMAKE_BINARY_DIR}/doc/changelog.gz")
install(FILES "${CMAKE_BINARY_DIR}/doc/changelog.gz" DESTINATION ${ZEL_DOC})
set(compressed "${CMAKE_BINARY_DIR}/doc/changelog.gz")
foreach(page zel-container zel-container-kiosk)
  zel_gzip("${ZEL_PACKAGING}/${page}.1" "${CMAKE_BINARY_DIR}/doc/${page}.1.gz")
  install(FILES "${CMAKE_BINARY_DIR}/doc/${page}.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND compressed "${CMAKE_BINARY_DIR}/doc/${page}.1.gz")
endforeach()
add_custom_target(zel-package-files ALL DEPENDS ${icons} ${compressed} "${CMAKE_BINARY_DIR}/doc/copyright")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zel-container)
set(CPACK_PACKAGE_VENDOR "Zel Container developers")
set(CPACK_PACKAGE_CONTACT "Zel Container developers <developers@zel.dev>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurable wall and kiosk display")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Zel Container turns a PC, typically a wall or kiosk display, into a\n"
  "configurable visual terminal: one window draws screens from JSON layouts,\n"
  "hosts apps in frames, is managed by a gateway and publishes device readings\n"
  "over MQTT.\n"
  "\n"
  "The package also holds a kiosk session that starts the program at login and\n"
  "again after a crash. The command zel-container-kiosk turns it on and off.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not name: the Mesa drivers WebKit draws with (only recommended by WebKitGTK,
# and without them nothing renders), a font with the Chinese glyphs of the page's texts, and what
# WebKit builds the web process's sandbox with (the program does not start without it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, fonts-wqy-microhei | fonts-noto-cjk, bubblewrap, xdg-dbus-proxy")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
