# The Windows package: arena-VERSION-win64.zip, holding arena.exe and a short text for players
# (with Windows line ends, for any text editor there).
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt
    @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME arena)
set(CPACK_PACKAGE_VENDOR "arena")
set(CPACK_PACKAGE_FILE_NAME arena-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
