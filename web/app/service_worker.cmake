# Writes the service worker (-DOUTPUT=) from its template (-DTEMPLATE=): the files it keeps
# (-DFILES=, in the site's folder -DSITE=) and, for its cache's name, a digest of them all,
# so that each build of a different site has a cache of its own.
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
    list(APPEND names "\"${file}\"")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 VERSION)
list(JOIN names ", " FILES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
