# Run by cpack after it has made the packages (CPACK_POST_BUILD_SCRIPTS): the .tar.gz and .zip
# archives made again from their own contents, so that the same files give the same bytes.
# cpack stamps every member with SOURCE_DATE_EPOCH where it is set, but it stores the members in
# the order the file system lists them and with the builder's owner. Here each archive's members
# are sorted by name, owned by root (the zip stores no owner at all) and stamped with
# SOURCE_DATE_EPOCH, clamped; the gzip header carries no name or time. The .deb is left as cpack
# makes it: its members are sorted and root's already.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    string(TIMESTAMP epoch "%s" UTC)
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.(tar\\.gz|zip)$")
        continue()
    endif()
    set(work ${package}.members)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    if(package MATCHES "\\.zip$")
        execute_process(COMMAND unzip -q ${package} -d ${work} RESULT_VARIABLE failed)
    else()
        execute_process(COMMAND tar -xpzf ${package} -C ${work} RESULT_VARIABLE failed)
    endif()
    if(failed)
        message(FATAL_ERROR "cannot unpack ${package}")
    endif()
    # Every member's time, directories' too, at the epoch: a zip's times are in local time,
    # so the zip is made in UTC.
    execute_process(COMMAND find . -exec touch -h -d @${epoch} {} +
        WORKING_DIRECTORY ${work} RESULT_VARIABLE failed)
    # The members in order of their names: a zip's are its files (cpack stores no folders in
    # it), a tar's its folders too.
    if(package MATCHES "\\.zip$")
        file(GLOB_RECURSE members RELATIVE ${work} ${work}/*)
    else()
        file(GLOB_RECURSE members RELATIVE ${work} LIST_DIRECTORIES TRUE ${work}/*)
    endif()
    list(SORT members)
    list(JOIN members "\n" listed)
    file(WRITE ${work}.list "${listed}\n")
    file(REMOVE ${package})
    if(package MATCHES "\\.zip$")
        execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -q -X -9 -@ ${package}
            INPUT_FILE ${work}.list WORKING_DIRECTORY ${work} RESULTS_VARIABLE failed)
    else()
        execute_process(
            COMMAND tar --create --file=- --directory=${work} --format=gnu --owner=root:0
                --group=root:0 --mtime=@${epoch} --clamp-mtime --no-recursion
                --verbatim-files-from --files-from=-
            COMMAND gzip -9n
            INPUT_FILE ${work}.list
            OUTPUT_FILE ${package}
            RESULTS_VARIABLE failed)
    endif()
    list(JOIN failed "" failures)
    if(NOT failures MATCHES "^0*$")
        message(FATAL_ERROR "cannot make ${package} again: ${failed}")
    endif()
    file(REMOVE_RECURSE ${work})
    file(REMOVE ${work}.list)
endforeach()
