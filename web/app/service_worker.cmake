# Writes the service worker (-DOUTPUT=) from its template (-DTEMPLATE=): the files it keeps
# (-DFILES=, in the site's folder -DSITE=) and, for its cache's name, a digest of them all,
# so that each build of a different site has a cache of its own. The files of -DDIGESTED= are
# named as the page names them, by a digest of their contents (page.js?v=DIGEST): the worker
# asks for the very responses the page had, which the browser's cache holds.
cmake_policy(SET CMP0057 NEW)
foreach(name TEMPLATE OUTPUT SITE FILES)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "service_worker.cmake needs -D${name}=")
    endif()
endforeach()

set(digests "")
set(names "")
foreach(file IN LISTS FILES)
    file(SHA256 ${SITE}/${file} digest)
    string(APPEND digests "${digest}")
    if(file IN_LIST DIGESTED)
        string(SUBSTRING "${digest}" 0 16 short)
        list(APPEND names "\"${file}?v=${short}\"")
    else()
        list(APPEND names "\"${file}\"")
    endif()
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 VERSION)
list(JOIN names ", " FILES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
