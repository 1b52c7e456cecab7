# The Windows build's tests, run on Linux under Wine: in a prefix of this build's own, with
# Wine's messages off (they would land in the compared output) and without the .NET and HTML
# engines that a new prefix would otherwise offer to install.
find_program(WINE wine REQUIRED)
find_program(WINESERVER wineserver REQUIRED)
find_program(WINEBOOT wineboot REQUIRED)
set(wine_environment WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=)
set(CMAKE_CROSSCOMPILING_EMULATOR env ${wine_environment} ${WINE})

# Every test under Wine requires the fixture "wine": one persistent Wine server and its helper
# processes, started before the tests and stopped after. A server that a test started itself
# would inherit that test's pipes and hold them open for seconds after the game has ended.
# Their standard streams go to /dev/null so that they hold none of ctest's pipes either.
# The server runs in the prefix's folder, so that comes first; wineboot then fills it.
add_test(NAME wine.start COMMAND env ${wine_environment} sh -c
    "mkdir -p '${CMAKE_BINARY_DIR}/wine' && '${WINESERVER}' -p </dev/null >/dev/null 2>&1 && '${WINEBOOT}' </dev/null >/dev/null 2>&1")
add_test(NAME wine.stop COMMAND env ${wine_environment} ${WINESERVER} -k)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
