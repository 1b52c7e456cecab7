// The mutation test's result by module, from StrykerJS's JSON report: each module's score
// (mutants found by a test, of those that ran or had no test) and every mutant that
// survived, where it is and what it made of the code. Usage: node mutation_report.mjs JSON
import { readFileSync } from "node:fs";

const report = JSON.parse(readFileSync(process.argv[2], "utf8"));
const found = new Set(["Killed", "Timeout"]);
const missed = new Set(["Survived", "NoCoverage"]);
let allFound = 0;
let allCounted = 0;
const rows = [];
for (const [file, { source, mutants }] of Object.entries(report.files).sort()) {
    const lines = source.split("\n");
    const survivors = mutants.filter((m) => missed.has(m.status))
        .sort((a, b) => a.location.start.line - b.location.start.line);
    const detected = mutants.filter((m) => found.has(m.status)).length;
    const counted = detected + survivors.length;
    allFound += detected;
    allCounted += counted;
    rows.push(`${file}: ${score(detected, counted)} (${detected} of ${counted})`);
    for (const m of survivors) {
        const { line, column } = m.location.start;
        const code = lines[line - 1].trim().slice(0, 70);
        rows.push(`    ${line}:${column} ${m.mutatorName}${m.status === "NoCoverage" ? " (no test runs it)" : ""}: ` +
                  `${JSON.stringify(m.replacement ?? "")} in ${code}`);
    }
}
console.log(rows.join("\n"));
console.log(`all: ${score(allFound, allCounted)} (${allFound} of ${allCounted} mutants found)`);

function score(detected, counted) {
    return counted === 0 ? "no mutants" : `${(100 * detected / counted).toFixed(1)}%`;
}
