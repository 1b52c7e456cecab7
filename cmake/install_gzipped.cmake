# install_gzipped(FILE DESTINATION): installs FILE compressed, as Debian ships manual pages
# and changelogs. gzip -9n keeps neither a file name nor a time stamp, so the same file always
# gives the same bytes. Without gzip the file is installed as it is.
find_program(GZIP_PROGRAM gzip)

function(install_gzipped file destination)
    if(NOT GZIP_PROGRAM)
        install(FILES ${file} DESTINATION ${destination})
        return()
    endif()
    get_filename_component(name ${file} NAME)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${GZIP_PROGRAM} -9n -c ${file} > ${compressed}
        DEPENDS ${file}
        COMMENT "Compressing ${name}"
        VERBATIM)
    add_custom_target(${name}_gz ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${destination})
endfunction()
