# The island's texts in each shipped language: translations/tovrinel_<language>.ts, compiled by
# lrelease (Debian's qt6-l10n-tools) into share/tovrinel/translations of the build tree, where
# the programs find them beside themselves as they do when installed.
find_program(TOVRINEL_LRELEASE lrelease PATHS /usr/lib/qt6/bin NO_DEFAULT_PATH REQUIRED)

file(GLOB translation_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/translations/tovrinel_*.ts)
set(translations_dir ${CMAKE_BINARY_DIR}/share/tovrinel/translations)
set(translations)
foreach(source IN LISTS translation_sources)
    get_filename_component(name ${source} NAME_WE)
    set(compiled ${translations_dir}/${name}.qm)
    add_custom_command(OUTPUT ${compiled}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${translations_dir}
        COMMAND ${TOVRINEL_LRELEASE} -silent ${source} -qm ${compiled}
        DEPENDS ${source} VERBATIM)
    list(APPEND translations ${compiled})
endforeach()
add_custom_target(tovrinel_translations ALL DEPENDS ${translations})
install(FILES ${translations} DESTINATION ${CMAKE_INSTALL_DATADIR}/tovrinel/translations)
foreach(program tovrinel tovrinel-status)
    if(TARGET ${program})
        add_dependencies(${program} tovrinel_translations)
    endif()
endforeach()
