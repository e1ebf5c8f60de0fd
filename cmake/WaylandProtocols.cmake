# The Wayland protocols the native panel speaks, turned into C code at build time from the
# protocol files Debian ships: wayland-protocols for the standard ones, the wlr files inside
# librust-wayland-protocols-dev, KDE's in plasma-wayland-protocols. Nothing is copied into the
# tree. tovrinel_wayland_protocols is the client code and headers (<name>-client.h).
enable_language(C)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client wayland-cursor)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
file(GLOB WLR_PROTOCOLS_DIR LIST_DIRECTORIES true /usr/share/cargo/registry/wayland-protocols-*/wlr-protocols/unstable)
if(WLR_PROTOCOLS_DIR)
    list(SORT WLR_PROTOCOLS_DIR)
    list(GET WLR_PROTOCOLS_DIR -1 WLR_PROTOCOLS_DIR) # the newest version, when several are installed
endif()
find_package(PlasmaWaylandProtocols QUIET)
if(NOT WAYLAND_PROTOCOLS_DIR OR NOT WLR_PROTOCOLS_DIR OR NOT WAYLAND_SCANNER OR NOT PLASMA_WAYLAND_PROTOCOLS_DIR)
    message(FATAL_ERROR "the Wayland protocol files or wayland-scanner are missing (see scripts/debian-packages.txt)")
endif()

set(wayland_generated ${CMAKE_BINARY_DIR}/wayland-protocols)
file(MAKE_DIRECTORY ${wayland_generated})
set(wayland_protocol_sources)
foreach(xml
        ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
        ${WAYLAND_PROTOCOLS_DIR}/stable/viewporter/viewporter.xml
        ${WAYLAND_PROTOCOLS_DIR}/staging/fractional-scale/fractional-scale-v1.xml
        ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
        ${WLR_PROTOCOLS_DIR}/wlr-layer-shell-unstable-v1.xml
        ${WLR_PROTOCOLS_DIR}/wlr-foreign-toplevel-management-unstable-v1.xml
        ${WLR_PROTOCOLS_DIR}/wlr-virtual-pointer-unstable-v1.xml
        ${PLASMA_WAYLAND_PROTOCOLS_DIR}/plasma-window-management.xml
        ${PLASMA_WAYLAND_PROTOCOLS_DIR}/fake-input.xml)
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
        OUTPUT ${wayland_generated}/${name}-client.h ${wayland_generated}/${name}.c
        COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${wayland_generated}/${name}-client.h
        COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${wayland_generated}/${name}.c
        DEPENDS ${xml}
        VERBATIM)
    list(APPEND wayland_protocol_sources ${wayland_generated}/${name}.c ${wayland_generated}/${name}-client.h)
endforeach()

add_library(tovrinel_wayland_protocols STATIC ${wayland_protocol_sources})
target_include_directories(tovrinel_wayland_protocols PUBLIC ${wayland_generated})
target_link_libraries(tovrinel_wayland_protocols PUBLIC PkgConfig::WAYLAND)
target_link_libraries(tovrinel_platform PUBLIC tovrinel_wayland_protocols)
