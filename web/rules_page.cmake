# The rules page: mandoc's HTML of the manual page, put into rules.html in place of its
# comment "the manual", so the manual page stays the one source of the rules.
foreach(name MANDOC MANUAL PAGE OUTPUT)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "rules_page.cmake needs -D${name}=")
    endif()
endforeach()

execute_process(COMMAND ${MANDOC} -T html -O fragment ${MANUAL}
    OUTPUT_VARIABLE manual RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "mandoc failed on ${MANUAL}")
endif()
file(READ ${PAGE} page)
string(REPLACE "<!-- the manual -->" "${manual}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
