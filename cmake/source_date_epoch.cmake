# The one time that the packages carry, SOURCE_DATE_EPOCH: as the environment gives it, else
# the time of the sources' last commit (git log -1 --format=%ct), and the build says so; where
# the sources are no git checkout, the time of the build, said too. Read by cpack before it makes
# the packages (CPACK_PROJECT_CONFIG_FILE), with CPACK_ARENA_SOURCE_DIR the sources' folder; it
# sets the variable in cpack's own environment, where cpack and reproducible_archives.cmake
# read it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C ${CPACK_ARENA_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
        RESULT_VARIABLE failed)
    if(failed EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
        message(STATUS "SOURCE_DATE_EPOCH is not set: the packages carry the last commit's "
            "time, ${commit_time} (git log -1 --format=%ct)")
    else()
        string(TIMESTAMP now "%s" UTC)
        set(ENV{SOURCE_DATE_EPOCH} ${now})
        message(STATUS "SOURCE_DATE_EPOCH is not set and the sources have no git commit: the "
            "packages carry the time of this build, ${now}")
    endif()
endif()
