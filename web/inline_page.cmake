# Puts a page of the site together into one file: each placeholder @NAME@ of the page, for the
# NAMES given, becomes the contents of the file given as -DNAME=. One file needs no server
# (file:// forbids loading scripts as modules) and is fetched in one request.
foreach(name PAGE OUTPUT NAMES)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "inline_page.cmake needs -D${name}=")
    endif()
endforeach()

file(READ ${PAGE} page)
foreach(name IN LISTS NAMES)
    string(FIND "${page}" "@${name}@" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PAGE} has no @${name}@")
    endif()
    file(READ ${${name}} text)
    # A script's text must not close its own element early.
    string(REPLACE "</script" "<\\/script" text "${text}")
    string(REPLACE "</style" "<\\/style" text "${text}")
    # Source map comments name files that the site does not have.
    string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "\n" text "${text}")
    string(REPLACE "@${name}@" "${text}" page "${page}")
endforeach()
file(WRITE ${OUTPUT} "${page}")
