# Copies a file into the site (-DFROM=, -DTO=) readable by all and executable by nobody,
# whatever the permissions of the file it is made from.
foreach(name FROM TO)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "site_file.cmake needs -D${name}=")
    endif()
endforeach()
get_filename_component(folder ${TO} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(COPY_FILE ${FROM} ${TO})
file(CHMOD ${TO} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
