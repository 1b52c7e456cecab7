# The texts of the Windows zip, made from the manual page, with Windows line ends: RULES.txt,
# the page as plain text (mandoc's ASCII output without its overstrikes, a character, a
# backspace, a character, for bold and underline, which a text editor would show as they are),
# and README.txt from its template, whose @EXIT_STATUS@ is the page's EXIT STATUS section, so
# that the statuses are told in one place.
foreach(name MANDOC MANUAL OUTPUT README_TEMPLATE README PROJECT_VERSION)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "texts.cmake needs -D${name}=")
    endif()
endforeach()

execute_process(COMMAND ${MANDOC} -T ascii ${MANUAL} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "mandoc failed on ${MANUAL}")
endif()
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")

# The section, from its heading to the next (a line that starts with a capital), moved left
# to the README's indent of four.
string(FIND "${text}" "\nEXIT STATUS\n" start)
if(start EQUAL -1)
    message(FATAL_ERROR "${MANUAL} has no EXIT STATUS section")
endif()
math(EXPR start "${start} + 13")
string(SUBSTRING "${text}" ${start} -1 section)
string(REGEX MATCH "\n[A-Z][^\n]*\n" next "${section}")
string(FIND "${section}" "${next}" end)
string(SUBSTRING "${section}" 0 ${end} section)
# (A regular expression's ^ would match again after each replacement.)
string(REPLACE "\n   " "\n" section "\n${section}")
string(REGEX REPLACE "^\n|\n+$" "" EXIT_STATUS "${section}")
if(NOT EXIT_STATUS MATCHES "^    0 ")
    message(FATAL_ERROR "${MANUAL}'s EXIT STATUS section does not start with status 0")
endif()

string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
file(READ ${README_TEMPLATE} readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${README} "${readme}")
