# What a Linux installation of hatkeys holds, for cmake --install and for the
# .deb that `cmake --build <dir> --target package` makes: the program, the
# udev rule and the module list that give the user the keyboard without root,
# and the README with the example profiles in the documentation folder.
include(GNUInstallDirs)

# udev and modules-load.d read these under /usr/lib and /usr/local/lib; for
# another prefix copy the two files to /etc/udev/rules.d and /etc/modules-load.d.
set(HATKEYS_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING "Where the udev rule goes (relative: under the prefix)")
set(HATKEYS_MODULES_LOAD_DIR lib/modules-load.d CACHE STRING "Where the module list goes (relative: under the prefix)")

set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
install(TARGETS hatkeys RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/70-hatkeys.rules DESTINATION ${HATKEYS_UDEV_RULES_DIR})
install(FILES ${packaging}/hatkeys.conf DESTINATION ${HATKEYS_MODULES_LOAD_DIR})
# The same layout as the Windows ZIP, so that the README's links work.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/hat-sectors.svg DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/profiles/default.ini ${PROJECT_SOURCE_DIR}/profiles/numpad.ini
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/profiles)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hatkeys)
set(CPACK_PACKAGE_VENDOR "the hatkeys developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "hatkeys holds keyboard keys for the point-of-view hat of a joystick, as a small text profile says, for games that cannot bind the hat. It reads the joystick through evdev and types through a uinput keyboard, so X11, Wayland and games under Wine or Proton receive the keys.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # hatkeys_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the hatkeys developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The program is linked statically: it depends on nothing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
include(CPack)
