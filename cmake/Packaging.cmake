# Desktop integration (launcher, software-centre metadata, icons) and the
# Debian package built with `cpack -G DEB`.
include(GNUInstallDirs)

# The program and its Drive History module link only system libraries, so
# neither needs a run-time search path of its own (Qt's project set-up would
# add $ORIGIN). The program finds the module by its own path.
set_target_properties(vellora vellora_history_window PROPERTIES INSTALL_RPATH "")

set(VELLORA_APP_ID io.github.vellora.Vellora)
set(VELLORA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${VELLORA_PACKAGING_DIR}/${VELLORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELLORA_PACKAGING_DIR}/${VELLORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VELLORA_PACKAGING_DIR}/${VELLORA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Rendered sizes for docks and task bars that cannot draw SVG.
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${VELLORA_PACKAGING_DIR}/icons/${VELLORA_APP_ID}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VELLORA_APP_ID}.png)
endforeach()

# The daily check without the window: installed, not enabled. systemd also
# reads units under /usr/local/lib/systemd/system.
install(FILES ${VELLORA_PACKAGING_DIR}/vellora-check.service ${VELLORA_PACKAGING_DIR}/vellora-check.timer
        DESTINATION lib/systemd/system)
install(FILES ${VELLORA_PACKAGING_DIR}/vellora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellora)
set(CPACK_PACKAGE_VENDOR "The Vellora developers")
set(CPACK_PACKAGE_CONTACT "The Vellora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check the health of the drives behind mounted file systems")
set(CPACK_PACKAGE_DESCRIPTION [=[
Vellora shows, for a mounted volume, the drive behind it, its SMART report
and a plain-language summary of remapped sectors, power-on hours, temperature
and the drive's own health verdict. It can run short and long SMART
self-tests, show the self-test log, and unmount a device and power its drive
off so it can be unplugged.
.
Without a display, `vellora --check` checks every drive for scripts and
monitors (Nagios/Icinga, JSON, Prometheus node_exporter); the package installs
a daily systemd timer for it, not enabled.
.
Privileged commands run through sudo; the password is kept in memory only
and handed to sudo on its standard input.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries come from the binary and the module (Qt Charts from the module
# alone); the tools the window runs, and Qt's platform
# plugins and SQLite driver (loaded at run time, so invisible to shlibdeps),
# are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "util-linux, smartmontools, udisks2, sudo, qt6-qpa-plugins, libqt6sql6-sqlite")
# A native Wayland window, the colour glyphs of the self-test verdicts
# (U+2705, U+274C), which the default fonts lack, and nvme-cli, which runs
# NVMe self-tests where smartctl is older than 7.4 (Debian 12 has 7.3).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-noto-color-emoji, nvme-cli")

include(CPack)
