# Puts a page of the site together: each placeholder @NAME@ of the page, for the NAMES given,
# becomes the contents of the file given as -DNAME=, and each @NAME_DIGEST@, for the DIGESTS
# given, a digest of that file's contents. A page's own scripts are named with their digest
# (page.js?v=DIGEST), so that a page is never run with another build's scripts from a cache.
foreach(name PAGE OUTPUT NAMES)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "inline_page.cmake needs -D${name}=")
    endif()
endforeach()

# A placeholder the page must have: one missing is a page and a build out of step.
function(require placeholder)
    string(FIND "${page}" "${placeholder}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PAGE} has no ${placeholder}")
    endif()
endfunction()

file(READ ${PAGE} page)
foreach(name IN LISTS NAMES)
    require("@${name}@")
    file(READ ${${name}} text)
    # A script's text must not close its own element early.
    string(REPLACE "</script" "<\\/script" text "${text}")
    string(REPLACE "</style" "<\\/style" text "${text}")
    # Source map comments name files that the site does not have.
    string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "\n" text "${text}")
    string(REPLACE "@${name}@" "${text}" page "${page}")
endforeach()
foreach(name IN LISTS DIGESTS)
    require("@${name}_DIGEST@")
    file(SHA256 ${${name}} digest)
    string(SUBSTRING "${digest}" 0 16 digest)
    string(REPLACE "@${name}_DIGEST@" "${digest}" page "${page}")
endforeach()
file(WRITE ${OUTPUT} "${page}")
