# What `cmake --install` puts under the prefix: the two programs, the desktop entry, the
# icon, the AppStream metadata, the man pages and the licence. The version is the project's
# VERSION above, the one place it is written.
include(GNUInstallDirs)

set(TOVRINEL_APP_ID org.tovrinel.Tovrinel)
# The day this version was released, for the metadata, the man pages and the Debian changelog.
set(TOVRINEL_RELEASE_DATE 2026-12-22)

foreach(program tovrinel tovrinel-status)
    if(TARGET ${program})
        target_compile_definitions(${program} PRIVATE
            TOVRINEL_VERSION="${PROJECT_VERSION}" TOVRINEL_APP_ID="${TOVRINEL_APP_ID}")
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

set(data ${CMAKE_SOURCE_DIR}/data)
set(generated ${CMAKE_BINARY_DIR}/data)

configure_file(${data}/tovrinel.metainfo.xml.in ${generated}/${TOVRINEL_APP_ID}.metainfo.xml @ONLY)
foreach(page tovrinel tovrinel-status)
    configure_file(${data}/${page}.1.in ${generated}/${page}.1 @ONLY)
    install(FILES ${generated}/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# KWin hands its window list (for the apps tab) only to a program whose desktop entry names it
# by its full path in Exec and lists the protocol in X-KDE-Wayland-Interfaces. So the entry
# names the program where it is installed, written at install time (`cmake --install --prefix`
# may choose another prefix), and the build tree has one naming the program built there.
set(TOVRINEL_PROGRAM ${CMAKE_BINARY_DIR}/bin/tovrinel)
configure_file(${data}/tovrinel.desktop.in ${CMAKE_BINARY_DIR}/share/applications/${TOVRINEL_APP_ID}.desktop @ONLY)
install(CODE "set(TOVRINEL_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tovrinel\")
    configure_file(\"${data}/tovrinel.desktop.in\" \"${generated}/installed/${TOVRINEL_APP_ID}.desktop\" @ONLY)")
install(FILES ${generated}/installed/${TOVRINEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${TOVRINEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon is drawn once as SVG; the PNG sizes are rendered from it.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon ${data}/tovrinel.svg)
set(icon_pngs)
foreach(size 16 22 24 32 48 64 128 256 512)
    set(png ${generated}/icons/${size}x${size}/tovrinel.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon}
        DEPENDS ${icon} VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tovrinel_icons ALL DEPENDS ${icon_pngs})
install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tovrinel)
