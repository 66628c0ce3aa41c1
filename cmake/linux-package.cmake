# What a Linux installation of hatkeys holds, for cmake --install and for the
# .deb that `cmake --build <dir> --target package` makes: the program and its
# manual page, the udev rule and the module list that give the user the
# keyboard without root, the systemd user unit, and the README, the profile's
# reference, the Linux notes and the figures with the example profiles in the
# documentation folder. The .deb adds what Debian
# asks of a package: the copyright file, the changelog and the lintian
# overrides.
include(GNUInstallDirs)

# udev, modules-load.d and the user manager read these under /usr/lib and
# /usr/local/lib; for another prefix copy the files to /etc/udev/rules.d,
# /etc/modules-load.d and /etc/systemd/user.
set(HATKEYS_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING "Where the udev rule goes (relative: under the prefix)")
set(HATKEYS_MODULES_LOAD_DIR lib/modules-load.d CACHE STRING "Where the module list goes (relative: under the prefix)")
set(HATKEYS_USER_UNIT_DIR lib/systemd/user CACHE STRING "Where the systemd user unit goes (relative: under the prefix)")

set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
set(generated ${PROJECT_BINARY_DIR}/packaging)

# Debian keeps manual pages and changelogs compressed, without a name or a
# time stamp in the header, so that the same sources give the same package.
configure_file(${packaging}/hatkeys.1.in ${generated}/hatkeys.1 @ONLY)
set(hatkeys_compressed "")
foreach(pair "hatkeys.1|${generated}/hatkeys.1" "changelog|${packaging}/changelog")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 from)
    add_custom_command(OUTPUT ${generated}/${name}.gz
                       COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${from} ${generated}/${name}.gz
                       DEPENDS ${from} VERBATIM)
    list(APPEND hatkeys_compressed ${generated}/${name}.gz)
endforeach()
add_custom_target(hatkeys_compressed_docs ALL DEPENDS ${hatkeys_compressed})

# The example profiles as the Linux program's user reads them: the paragraph
# that tells how to start hatkeys with the file speaks of Linux, not of
# hatkeys.exe. Everything else stays as in profiles/ and examples/.
set(hatkeys_linux_start_default
"# Start hatkeys with this file: copy it to ~/.config/hatkeys/default.ini,
# where hatkeys looks without a file name (after default.ini in the current
# directory), and run \"hatkeys\"; or name it: hatkeys ~/my-profile.ini.
# \"systemctl --user enable --now hatkeys\" starts it with every desktop login.
")
set(hatkeys_linux_start_numpad
"# Start hatkeys with this file:   hatkeys numpad.ini
# (or copy it to ~/.config/hatkeys/default.ini; see default.ini), or copy
# it into ~/.config/hatkeys/ with a \"program\" line for the game that
# wants it (the folder may hold only one profile without one).
")
set(hatkeys_linux_start_cockpit
"# Start hatkeys with this file:   hatkeys --wait cockpit.ini
# Or copy it into ~/.config/hatkeys/ beside default.ini, the folder that
# the user service follows: this profile applies while the game has the
# focus, default.ini while any other program has it.
")
set(hatkeys_folder_default profiles)
set(hatkeys_folder_numpad examples)
set(hatkeys_folder_cockpit examples)
foreach(name default numpad cockpit)
    set(folder ${hatkeys_folder_${name}})
    set(from ${PROJECT_SOURCE_DIR}/${folder}/${name}.ini)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${from})
    file(READ ${from} text)
    string(REGEX MATCH "\n# Start hatkeys[^\n]*\n(#[^\n]+\n)*" start "${text}")
    if(start STREQUAL "")
        message(FATAL_ERROR "${folder}/${name}.ini: no paragraph \"# Start hatkeys ...\" to put the Linux text in")
    endif()
    string(REPLACE "${start}" "\n${hatkeys_linux_start_${name}}" text "${text}")
    if(text MATCHES "hatkeys\\.exe")
        message(FATAL_ERROR "${folder}/${name}.ini speaks of hatkeys.exe outside its \"# Start hatkeys ...\" paragraph")
    endif()
    file(WRITE ${generated}/${folder}/${name}.ini "${text}")
endforeach()

install(TARGETS hatkeys RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped program (cmake --install --strip, and the package) loses the
# compilers' version notes as well, as Debian's own stripping does.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/hatkeys\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
")
install(FILES ${generated}/hatkeys.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/70-hatkeys.rules DESTINATION ${HATKEYS_UDEV_RULES_DIR})
install(FILES ${packaging}/hatkeys.conf DESTINATION ${HATKEYS_MODULES_LOAD_DIR})
# The unit starts the program where this installation puts it, which is
# known only now: /usr/bin in the package, the prefix's bin otherwise. It is
# written straight into the destination, so that installations side by side
# (the package's, cmake --install's) never share a file.
install(CODE "
    set(bindir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(unit \"\${CMAKE_INSTALL_PREFIX}/${HATKEYS_USER_UNIT_DIR}/hatkeys.service\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${unit}\")
    configure_file(\"${packaging}/hatkeys.service.in\" \"\$ENV{DESTDIR}\${unit}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")
")
# The same layout as the Windows ZIP, so that the README's links work.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${editor_page} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/hat-sectors.svg ${PROJECT_SOURCE_DIR}/docs/profile.md
              ${PROJECT_SOURCE_DIR}/docs/linux.md ${PROJECT_SOURCE_DIR}/docs/performance.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${generated}/profiles/default.ini DESTINATION ${CMAKE_INSTALL_DOCDIR}/profiles)
install(FILES ${generated}/examples/numpad.ini ${generated}/examples/cockpit.ini DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# Only in the package: Debian's own files.
install(FILES ${packaging}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${packaging}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME hatkeys COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hatkeys)
set(CPACK_PACKAGE_VENDOR "the hatkeys developers")
# A placeholder under the reserved .invalid domain: the project has no
# address of its own yet.
set(CPACK_PACKAGE_CONTACT "the hatkeys developers <developers@hatkeys.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "joystick hat to held keyboard keys, for games")
# Debian's form: the synopsis above, then paragraphs of lines under 80
# characters; CPack indents them and marks the empty line.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "hatkeys holds keyboard keys down for as long as the point-of-view hat of"
    "a joystick points in a direction, as a small text profile says, with a"
    "second layer while one joystick button is held. It is for flight and"
    "space simulators that look around with the arrow keys, Page Up and Page"
    "Down but cannot bind the hat itself."
    ""
    "It reads the joystick through evdev and types through a uinput keyboard"
    "of its own, so X11, Wayland, the text console and games under Wine or"
    "Proton receive the keys. A udev rule gives the user at the machine the"
    "access it needs, without root, and a systemd user unit starts it with"
    "the desktop session.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # hatkeys_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The program is linked statically: it depends on nothing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging}/postinst ${packaging}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# One package with everything, Debian's files included.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
include(CPack)
