// Mutation testing of the page's modules that the Node tests cover (tests/web/unit), run from
// the repository's top by .ci/mutation.sh, which names the modules in ARENA_MUTATE (comma
// separated) and the folder for the reports and the sandboxes in ARENA_MUTATION_DIR.
const out = process.env.ARENA_MUTATION_DIR ?? "build/mutation";

export default {
    testRunner: "tap",
    // The modules' npm packages (cell_width.js's) are found in ARENA_NODE_MODULES, as the
    // Node tests find them under ctest.
    tap: {
        testFiles: ["tests/web/unit/*.test.mjs"],
        nodeArgs: ["--test-reporter=tap", "--import", "./tests/web/unit/npm_modules.mjs", "-r",
            "{{hookFile}}", "{{testFile}}"],
    },
    coverageAnalysis: "perTest",
    mutate: (process.env.ARENA_MUTATE ?? "web/page/*/*.js").split(","),
    // Only the page's modules, their tests and what they read of the rest (the relay's
    // protocol, relay_room.js's; the game's questions, which a test holds the page's against)
    // go into the sandboxes.
    ignorePatterns: ["/*", "!/web", "/web/*", "!/web/page", "!/relay", "/relay/*",
                     "!/relay/protocol.json", "!/questions", "/questions/*",
                     "!/questions/questions.hpp", "!/tests", "/tests/*", "!/tests/web",
                     "/tests/web/*", "!/tests/web/unit"],
    tempDirName: `${out}/sandboxes`,
    cleanTempDir: "always",
    reporters: ["progress-append-only", "clear-text", "json", "html"],
    clearTextReporter: { allowColor: false, logTests: false },
    jsonReporter: { fileName: `${out}/js.json` },
    htmlReporter: { fileName: `${out}/js.html` },
    thresholds: { high: 90, low: 80, break: null },
    timeoutMS: 10000,
};
