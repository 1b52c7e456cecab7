# arena_python_test(NAME SCRIPT [NATIVE] ARGS...): a test that a Python script runs.
# Where the build's programs run under an emulator (the Windows build under Wine, see
# wine.cmake), the script is given --emulator="COMMAND" before its arguments, to start the
# game through it, and the test requires the fixture "wine". NATIVE: the script runs no
# program of the build (or none that needs the emulator), so it gets neither. Every script
# finds the shared tests/support package on PYTHONPATH, which the test sets.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(arena_python_test name script)
    cmake_parse_arguments(PARSE_ARGV 2 arg "NATIVE" "" "")
    set(emulator_option "")
    set(emulated FALSE)
    if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT arg_NATIVE)
        list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
        set(emulator_option "--emulator=${emulator}")
        set(emulated TRUE)
    endif()
    add_test(NAME ${name}
        COMMAND ${Python3_EXECUTABLE} ${script} ${emulator_option} ${arg_UNPARSED_ARGUMENTS})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT PYTHONPATH=${PROJECT_SOURCE_DIR}/tests)
    if(emulated)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
endfunction()
