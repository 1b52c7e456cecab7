# Builds the native game that the browser suites hold the page against: the release preset's
# (configured where it is not yet, then built, which does nothing when it is up to date).
# Usage: cmake -DSOURCE_DIR=... -P native_game.cmake
foreach(step IN ITEMS "--preset;release" "--build;--preset;release")
    execute_process(COMMAND ${CMAKE_COMMAND} ${step} WORKING_DIRECTORY ${SOURCE_DIR}
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cmake ${step} failed: ${failed}")
    endif()
endforeach()
