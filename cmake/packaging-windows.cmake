# The Windows package: arena-VERSION-win64.zip, holding arena.exe and a short text for players
# (with Windows line ends, for any text editor there).
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt
    @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

# The rules in full: the manual page as text (RULES.txt).
find_program(MANDOC mandoc REQUIRED)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/RULES.txt
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${MANDOC} -DMANUAL=${PROJECT_SOURCE_DIR}/doc/arena.6
        -DOUTPUT=${PROJECT_BINARY_DIR}/RULES.txt -P ${PROJECT_SOURCE_DIR}/doc/rules_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/arena.6 ${PROJECT_SOURCE_DIR}/doc/rules_text.cmake
    VERBATIM)
add_custom_target(windows_rules ALL DEPENDS ${PROJECT_BINARY_DIR}/RULES.txt)
install(FILES ${PROJECT_BINARY_DIR}/RULES.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME arena)
set(CPACK_PACKAGE_VENDOR "arena")
set(CPACK_PACKAGE_FILE_NAME arena-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
