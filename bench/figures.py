#!/usr/bin/python3
"""Measures today's figures and writes them into doc/benchmark.md, between its marks
"<!-- figures: begin -->" and "<!-- figures: end -->": the native game (bench/run.py,
game_bench, valgrind's count of instructions), the computer against fixed ways of answering
(versus_computer) and the web page (bench/web_page.py, bench/web_transcript.py), with the
commit measured, the day, the machine and its load average while each part ran.

Run from a clean checkout of the commit to measure (the code measured is HEAD's, so the
script refuses changes not committed, but for doc/benchmark.md), on Debian's /usr/bin/python3;
it builds the bench and web presets itself. Then commit doc/benchmark.md.
Usage: bench/figures.py [--runs 3] [--repeats 7] [--print]"""

import argparse
import datetime
import json
import os
import pathlib
import re
import statistics
import subprocess
import sys
import textwrap
import threading

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path[:0] = [str(ROOT / "bench")]

import run  # noqa: E402
import web_page  # noqa: E402
import web_transcript  # noqa: E402

DOC = ROOT / "doc" / "benchmark.md"
BEGIN, END = "<!-- figures: begin -->", "<!-- figures: end -->"
SITE = ROOT / "build" / "web" / "site"
COMPUTER_PAIRS = 100_000


class Load:
    """The one-minute load average, read every 2 s, its lowest and highest by part."""

    def __init__(self):
        self.part, self.seen, self.stop = None, {}, threading.Event()
        threading.Thread(target=self.watch, daemon=True).start()

    def watch(self) -> None:
        while not self.stop.is_set():
            if self.part is not None:
                self.seen.setdefault(self.part, []).append(os.getloadavg()[0])
            self.stop.wait(2)

    def during(self, part: str | None) -> None:
        """part None: between the parts."""
        self.part = part
        if part is not None:
            self.seen.setdefault(part, []).append(os.getloadavg()[0])

    def said(self, part: str) -> str:
        low, high = min(self.seen[part]), max(self.seen[part])
        return f"{low:.0f}" if round(low) == round(high) else f"{low:.0f} to {high:.0f}"


def git(*arguments) -> str:
    return subprocess.run(["git", *arguments], cwd=ROOT, check=True, capture_output=True,
                          text=True).stdout.strip()


def machine() -> str:
    cpu = re.search(r"^model name\s*:\s*(.*)$", pathlib.Path("/proc/cpuinfo").read_text(),
                    re.MULTILINE)
    memory = re.search(r"^MemTotal:\s*(\d+) kB", pathlib.Path("/proc/meminfo").read_text(),
                       re.MULTILINE)
    return (f"{os.cpu_count()} virtual cores ({cpu.group(1).strip() if cpu else 'unknown'}) "
            f"and {int(memory.group(1)) / (1 << 20):.0f} GiB")


def game_bench(repeats: int) -> dict:
    """Each microbenchmark's items a second, one value a repetition."""
    out = subprocess.run([str(run.BIN / "game_bench"), f"--benchmark_repetitions={repeats}",
                          "--benchmark_format=json"], check=True, capture_output=True,
                         text=True).stdout
    rates = {}
    for bench in json.loads(out)["benchmarks"]:
        if bench.get("run_type") == "iteration":
            rates.setdefault(bench["run_name"], []).append(bench["items_per_second"])
    return rates


def instructions(fights: int) -> int | None:
    """The instructions the benchmark build runs on a tournament of FIGHTS fights (valgrind's
    count, which the machine's load does not move); None without valgrind."""
    script = subprocess.run([str(run.BIN / "tournament_script"), str(fights)], check=True,
                            capture_output=True).stdout
    try:
        counted = subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no",
                                  "--cachegrind-out-file=/dev/null", str(run.BIN / "arena")],
                                 input=script, capture_output=True, check=True)
    except FileNotFoundError:
        return None
    found = re.search(rb"I\s+refs:\s+([\d,]+)", counted.stderr)
    return int(found.group(1).replace(b",", b"")) if found else None


def versus_computer(pairs: int) -> str:
    """bench/versus_computer's table (seed 1), as it prints it."""
    out = subprocess.run([str(run.BIN / "versus_computer"), str(pairs), "1"], check=True,
                         capture_output=True, text=True).stdout
    return "\n".join(line for line in out.splitlines() if line.startswith("|"))


def cell(values: list, digits: int = 0, unit: str = "") -> str:
    """The median, and the range in brackets where the values differ: "0.081 s (0.078 to
    0.090)", "396,794"."""
    def show(value):
        return f"{value:,.{digits}f}"
    unit = f" {unit}" if unit else ""
    if min(values) == max(values):
        return show(values[0]) + unit
    return (f"{show(statistics.median(values))}{unit} "
            f"({show(min(values))} to {show(max(values))})")


def table(header: tuple, rows: list) -> str:
    """A markdown table, its first column to the left, the others to the right."""
    lines = ["| " + " | ".join(header) + " |",
             "|---|" + "---:|" * (len(header) - 1)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def native_tables(native: dict) -> tuple:
    runs = native["runs"]
    lengths = range(len(runs[0]["rows"]))

    def row(label, value, digits=0, unit=""):
        return (label, *(cell([value(m["rows"][i]) for m in runs], digits, unit)
                         for i in lengths))
    block = runs[0]["rows"][0]["block"] // 1024
    tournament = table(
        ("figure", *(f"{r['fights']:,} fights" for r in runs[0]["rows"])),
        [row("wall time", lambda r: r["wall"], 3, "s"),
         row("user time", lambda r: r["user"], 2, "s"),
         row("system time", lambda r: r["system"], 2, "s"),
         row("peak memory", lambda r: r["peak"], 0, "KiB"),
         row(f"reads of standard input ({block} KiB asked)", lambda r: r["reads"]),
         row("writes to standard output", lambda r: r["writes"]),
         row(f"every read / write call of the process ({runs[0]['counter']})",
             lambda r: r["all_reads"] + r["all_writes"]),
         row("time against the floor", lambda r: r["wall"] / r["floor"], 2)])
    growth = cell([m["rows"][1]["wall"] / m["rows"][0]["wall"] for m in runs], 1)
    rows = []
    names = {"wholeSession/1000": ("a whole session in-process, 1,000 fights",
                                   "million fights a second", 2),
             "wholeSession/10000": ("a whole session in-process, 10,000 fights",
                                    "million fights a second", 2),
             "readNumbers": ("the number reader, 1 MB of tokens", "million numbers a second",
                             0)}
    for name, (label, unit, digits) in names.items():
        if name in native["bench"]:
            rows.append((label, cell([v / 1e6 for v in native["bench"][name]], digits, unit)))
    if native["instructions"] is not None:
        rows.append(("the instructions of a 2,000-fight tournament (valgrind)",
                     f"{native['instructions'] / 1e6:.2f} million"))
    return tournament, growth, table(("figure", "median (range)"), rows)


def web_tables(web: dict, rate: float) -> tuple:
    screens = ("phone", "desktop")

    def row(label, how):
        return (label, *(cell(web["first_prompt"][(s, how)], 0, "ms") for s in screens))

    def ratio(screen):
        return (statistics.median(web["first_prompt"][(screen, "first visit")])
                / statistics.median(web["first_prompt"][(screen, "compile only")]))
    first = table(("figure", "phone", "desktop"), [
        row(f"first prompt at {rate:g}x, first visit", "first visit"),
        row(f"a page that only streams and compiles `game.wasm`, at {rate:g}x, first visit",
            "compile only"),
        ("the page's first visit against the compile-only page's",
         *(f"{ratio(s):.2f}" for s in screens)),
        row(f"first prompt at {rate:g}x, served by the service worker", "service worker"),
        row(f"the rest of the page (board, answers, ...) set up after it, at {rate:g}x, "
            "first visit", "whole page"),
        ("what a first visit transferred",
         *(f"{web['transferred'][s]:,} bytes" for s in screens))])
    restores = table(
        ("restore", "lines", "link's characters", "full speed", f"at {rate:g}x"),
        [(f"{r['fights']:,} fights", f"{r['lines']:,}", f"{r['link']:,}",
          cell(r["full"], 0, "ms"), cell(r["slowed"], 0, "ms")) for r in web["restores"]])
    return first, restores


def transcript_table(transcript: dict) -> str:
    rows = [("a 5 MB line pasted at the first prompt, until drawn",
             cell(transcript["paste"], 0, "ms")),
            ("its Ctrl-U, until drawn", cell(transcript["erase"], 0, "ms"))]
    for lines, (used, nodes) in transcript["heap"].items():
        rows.append((f"the heap after {lines:,} lines",
                     cell([u / (1 << 20) for u in used], 1, "MiB") + ", "
                     + cell(nodes, 0, "DOM nodes")))
    return table(("figure", "median (range)"), rows)


def section(commit: str, when: str, load: Load, native: dict, web: dict, transcript: dict,
            args) -> str:
    tournament, growth, micro = native_tables(native)
    first, restores = web_tables(web, args.rate)
    files = web["site"]
    runs = f"{args.runs} runs" if args.runs != 1 else "One run"
    parts = [
        f"Measured by `bench/figures.py` on {when}, the code of commit {commit}, on a machine "
        f"of {machine()}: its load average was "
        f"{load.said('native')} during the native game's runs and {load.said('web')} during "
        f"the page's. Each figure is the median of its runs, with their range in brackets; "
        f"how each is measured is [below](#how-each-figure-is-measured).",
        "### The native game",
        f"{runs} of `bench/run.py` (each figure of a run the best of its 5 repeats):",
        tournament,
        f"The longer tournament took {growth} times as long as the shorter. Every write is one "
        "the game must make (one at each line end, one before each read that follows "
        "unwritten text); the floor makes the same write calls and nothing else, so the "
        "game's own work is what lies above 1.",
        "`game_bench --benchmark_repetitions=5`, and valgrind's count, which the machine's "
        "load does not move:",
        micro,
        "### The computer as the second hero",
        f"Over {COMPUTER_PAIRS:,} pairs of random heroes (`versus_computer {COMPUTER_PAIRS} "
        "1`), the second hero's wins, and its draws in brackets, %, against each fixed way "
        "of answering the first hero's bonus questions; the last column is the best fixed way "
        "in the computer's place, and how much more often the computer wins:",
        native["computer"],
        "### The web page",
        f"`bench/web_page.py build/web/site --repeats {args.repeats}` (phone 390 x 844, "
        f"desktop 1280 x 800; each first visit of the page in turn with one of the "
        f"compile-only page):",
        first,
        "A kept game's restore after a reload, on a desktop page (3 reloads each):",
        restores,
        "The terminal under a long session, on a desktop page at full speed "
        "(`bench/web_transcript.py`, 3 runs each):",
        transcript_table(transcript),
        f"The site, `build/web/site/`, is {sum(files.values()):,} bytes: "
        + ", ".join(f"`{name}` {size:,}" for name, size in files.items()) + ". "
        "A page served over HTTP takes `index.html`, `start.js`, `page.js`, `game.js`, "
        "`game.wasm` and, once the first prompt is drawn, `rest.js`; `game_wasm.js` is the "
        "same module as base64, which only a page opened from disk takes.",
    ]
    # Prose wrapped as the guide's is; tables as they are.
    return "\n\n".join(part if part.startswith(("|", "#")) else
                        textwrap.fill(part, 95, break_long_words=False, break_on_hyphens=False)
                        for part in parts)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3, help="runs of bench/run.py")
    parser.add_argument("--repeats", type=int, default=7, help="loads of each first prompt")
    parser.add_argument("--rate", type=float, default=6)
    parser.add_argument("--print", action="store_true",
                        help="print the section, leave doc/benchmark.md as it is")
    args = parser.parse_args()
    changed = [line for line in git("status", "--porcelain", "--untracked-files=no").splitlines()
               if not line.endswith("doc/benchmark.md")]
    if changed and not args.print:
        sys.exit("changes not committed (the figures would name a commit that is not the code "
                 "measured):\n" + "\n".join(changed))
    if DOC.read_text().count(BEGIN) != 1 or DOC.read_text().count(END) != 1:
        sys.exit(f"{DOC} needs one {BEGIN} and one {END}")
    commit = git("rev-parse", "--short=7", "HEAD")
    when = datetime.datetime.now(datetime.timezone.utc)
    load = Load()

    load.during("native")
    print("== the native game: bench/run.py, game_bench", flush=True)
    native = {"runs": [run.measure() for _ in range(args.runs)], "bench": game_bench(5),
              "instructions": instructions(2000), "computer": versus_computer(COMPUTER_PAIRS)}

    print("== the web page: its build, bench/web_page.py", flush=True)
    load.during(None)
    for command in (["cmake", "--preset", "web"], ["cmake", "--build", "--preset", "web"]):
        subprocess.run(command, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    load.during("web")
    web = web_page.measure(SITE, args.repeats, args.rate,
                           report=lambda line: print("  " + line, flush=True))
    transcript = web_transcript.measure(SITE)
    load.during(None)
    load.stop.set()

    figures = section(commit, f"{when.day} {when:%B %Y}", load, native, web, transcript, args)
    if args.print:
        print(figures)
        return 0
    text = DOC.read_text()
    start, end = text.index(BEGIN) + len(BEGIN), text.index(END)
    DOC.write_text(text[:start] + "\n" + figures + "\n" + text[end:])
    print(f"{DOC.relative_to(ROOT)}: today's figures, commit {commit}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
