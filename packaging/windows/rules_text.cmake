# The manual page as plain text with Windows line ends, for the Windows zip: mandoc's ASCII
# output without its overstrikes (a character, a backspace, a character, for bold and
# underline), which a text editor would show as they are.
foreach(name MANDOC MANUAL OUTPUT)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "rules_text.cmake needs -D${name}=")
    endif()
endforeach()

execute_process(COMMAND ${MANDOC} -T ascii ${MANUAL} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "mandoc failed on ${MANUAL}")
endif()
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
