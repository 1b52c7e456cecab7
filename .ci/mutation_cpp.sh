#!/usr/bin/env bash
# Mutation test of the C++ (not part of CI's gate: it takes minutes). Each mutant of the table
# below changes one text of one source, as sed would; it is built in a copy of the sources and
# run against `ctest --preset test`, and it is killed when a test fails (or the game hangs
# until ctest's time limit). A mutant that no test kills survives: the table says, for each
# one known to survive, why it is equivalent (no program could tell it from the original);
# any other survivor is a fault the tests would miss, and the script then exits with status 1.
# A mutant that does not compile counts for neither side.
#
# Usage: .ci/mutation_cpp.sh [-j WORKERS] [TEXT]   (TEXT: only the mutants whose row holds it)
# Prints one verdict per mutant and `mutation_cpp: N mutants, K killed, S survived (E
# equivalent), B not built; score K/(K+S), K/(K+S-E) without the equivalent ones`.
set -euo pipefail
cd "$(dirname "$0")/.."

workers=4
if [[ ${1:-} == -j ]]; then
    workers=$2
    shift 2
fi
only=${1:-}
work=${ARENA_MUTATION_DIR:-$PWD/build/mutation}

# FILE @@ TEXT @@ MUTANT [@@ equivalent: WHY]. TEXT must occur exactly once in FILE.
table=$(cat <<'EOF'
console/console.cpp @@ magnitude <= maxMagnitude @@ magnitude < maxMagnitude
console/console.cpp @@ negative ? maxMagnitude : maxMagnitude - 1 @@ maxMagnitude
console/console.cpp @@ negative ? maxMagnitude : maxMagnitude - 1 @@ maxMagnitude - 1
console/console.cpp @@ if (digit > 9) { @@ if (digit > 10) {
console/console.cpp @@ c == '+' || c == '-' @@ c == '-'
console/console.cpp @@ return static_cast<unsigned>(c) <= ' ' && @@ return static_cast<unsigned>(c) < ' ' &&
console/console.cpp @@  | (1ULL << '\r') @@ 
console/console.cpp @@ constexpr std::size_t longest = 11; @@ constexpr std::size_t longest = 10;
console/console.cpp @@ if (pendingCapacity - pendingSize < longest) { @@ if (pendingCapacity - pendingSize < longest - 1) {
console/console.cpp @@ out->pubsync() == -1 @@ out->pubsync() == -2
console/console.cpp @@ out->sputn(text.data(), size) != size @@ out->sputn(text.data(), size) < 0
console/console.cpp @@     if (isOpen()) {
        state = State::inputEnded; @@     {
        state = State::inputEnded;
console/console.cpp @@ while (c != '\n' && c != Traits::eof()) { @@ while (c != '\n') {
console/console.cpp @@ bool anyDigit = false; @@ bool anyDigit = true;
console/console.hpp @@             if (!isOpen()) {
                break;
            } @@ 
console/console.hpp @@ text.size() <= pendingCapacity - pendingSize @@ text.size() < pendingCapacity - pendingSize @@ equivalent: a text that fills the pending buffer exactly then goes out through writeLong, which hands over the buffer and the text in order, as the next flush would
console/console.hpp @@ if (!choice || (*choice >= first && *choice <= last)) { @@ if (!choice || (*choice >= first && *choice < last)) {
native/fd_io_posix.cpp @@         if (error == EINTR) {
            continue;
        } @@ 
native/fd_io_posix.cpp @@         if (errno != EINTR) {
            return errno;
        } @@         return errno;
native/fd_io_posix.cpp @@ if (error != EAGAIN && error != EWOULDBLOCK) { @@ if (error != EAGAIN) { @@ equivalent: EWOULDBLOCK is EAGAIN on Linux
native/fd_io_posix.cpp @@ return wrote.count == 0 ? Result{-1, EIO} : wrote; @@ return wrote; @@ equivalent: write(2) of a non-empty text to a pipe, file or terminal takes at least a byte or fails; no descriptor the game can be given returns 0
native/fd_streams.cpp @@ if (got.count <= 0) { @@ if (got.count < 0) {
native/fd_streams.cpp @@     if (ended) {
        return traits_type::eof();
    } @@ 
native/fd_streams.cpp @@         *pptr() = traits_type::to_char_type(c);
        pbump(1); @@ 
native/fd_streams.cpp @@ if (count <= epptr() - pptr()) { @@ if (count < epptr() - pptr()) { @@ equivalent: a text that fills the buffer exactly goes to putInParts, which copies it in one part just the same
native/fd_streams.cpp @@ if (pptr() == epptr() && !drain()) { @@ if (!drain()) {
native/fd_streams.cpp @@ if (wrote.count == size) { @@ if (wrote.count == size && size < 0) { @@ equivalent: a write that took everything then goes through drain, which finds nothing left past it and empties the buffer just the same
native/fd_streams.cpp @@ return drain(static_cast<std::size_t>(wrote.count)) ? 0 : -1; @@ return drain() ? 0 : -1;
native/fd_streams.cpp @@ return writeError != 0 ? -1 : 0; @@ return 0;
hero/hero.cpp @@ health = armor == 0 ? 60 : 50; @@ health = armor == 0 ? 50 : 50;
hero/hero.cpp @@ magic = wrappingSub(wrappingSub(statBudget, streinght), agility); @@ magic = wrappingSub(wrappingAdd(statBudget, streinght), agility);
hero/hero.hpp @@ inline constexpr std::int32_t statBudget = 20; @@ inline constexpr std::int32_t statBudget = 21;
hero/hero.cpp @@ health = wrappingSub(health, amount); @@ health = wrappingAdd(health, amount);
hero/hero.cpp @@ weapon.bonus = wrappingAdd(weapon.bonus, bonusDelta); @@ weapon.bonus = wrappingAdd(weapon.bonus, 0 * bonusDelta);
hero/hero.hpp @@ bool isAlive() const { return health > 0; } @@ bool isAlive() const { return health >= 0; }
hero/hero.hpp @@ return wrappingAdd(weapon.bonus, 1) / 2; @@ return weapon.bonus / 2;
hero/wrapping.hpp @@ static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b) @@ static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)
hero/hero_kinds.hpp @@ humanWizardValues{"Kama", 1, 0, 0, 0, 0, 1, 2} @@ humanWizardValues{"Kama", 1, 0, 0, 0, 0, 1, 1}
combat/exchange_rules.hpp @@ return attacks ? Bonus{chosenBonus, 0} : Bonus{0, chosenBonus}; @@ return attacks ? Bonus{0, chosenBonus} : Bonus{0, chosenBonus};
combat/exchange_rules.hpp @@ return attacks ? Bonus{chosenBonus, 0} : Bonus{0, chosenBonus}; @@ return attacks ? Bonus{chosenBonus, 0} : Bonus{0, 0};
combat/exchanges.cpp @@ if (damage > 0) { @@ if (damage >= 0) { @@ equivalent: taking 0 damage leaves the Health as it is
combat/exchanges.cpp @@ damage > 0 ? damage : 0, struck.hero.health @@ damage, struck.hero.health
combat/exchanges.cpp @@     if (!first.hero.isAlive()) {
        return second.index;
    } @@ 
combat/exchange_rules.hpp @@     isMurderer,
    -1, @@     isMurderer,
    1,
combat/exchange_rules.hpp @@     return classCode != wizardClass; @@     return classCode != -1;
combat/exchange_rules.hpp @@     isNoMurderer,
    -2, @@     isNoMurderer,
    -1,
combat/exchange_rules.hpp @@     return classCode == wizardClass; @@     return classCode != murdererClass;
combat/fight.hpp @@ inline constexpr std::int32_t maxTurns = 10; @@ inline constexpr std::int32_t maxTurns = 9;
combat/fight.cpp @@ return index >= 0 && static_cast<std::size_t>(index) < slots.size(); @@ return static_cast<std::size_t>(index) < slots.size(); @@ equivalent: a negative index becomes a size far beyond the slots, so it names no slot either way
combat/fight.cpp @@ if (first == second) { @@ if (first == second && first > 0) {
combat/fight.cpp @@ return Refusal{Refusal::Reason::noHero, index + 1}; @@ return Refusal{Refusal::Reason::noHero, first + 1};
combat/fight.cpp @@     secondHero->restoreHealth(); @@ 
combat/fight.cpp @@ events->fightEnded(winner == -1 ? 0 : winnerSlot); @@ events->fightEnded(winnerSlot);
arena/arena.cpp @@ if (n >= 1 && n <= slotCount) { @@ if (n >= 1 && n < slotCount) {
arena/arena.cpp @@     selectedSlot = 0;
}

void Arena::seeHeroes() { @@ }

void Arena::seeHeroes() {
arena/arena.cpp @@         events->arenaOpened(slotCount); @@         events->arenaOpened(slotCount - 1);
arena/create_hero.cpp @@ while (slot && (*slot < 1 || *slot > slotCount)) { @@ while (slot && (*slot < 1 || *slot >= slotCount)) {
arena/create_hero.cpp @@ if (events != nullptr && selectedSlot >= 1 && selectedSlot <= slotCount) { @@ if (events != nullptr && selectedSlot >= 1 && selectedSlot < slotCount) {
arena/main_loop.cpp @@ if (winner < 0) { @@ if (winner <= 0) { @@ equivalent: fight answers -1 or a slot number, never 0
arena/main_loop.cpp @@ const std::int32_t winner = fight(wrappingSub(*a, 1), wrappingSub(*b, 1)); @@ const std::int32_t winner = fight(wrappingSub(*a, 1), wrappingSub(*a, 1));
arena/menus.hpp @@ line.remove_suffix(1); @@ line.remove_suffix(0);
app/main.cpp @@ const int error = readError != 0 ? readError : writeError; @@ const int error = writeError != 0 ? writeError : readError;
app/main.cpp @@ text.remove_prefix(static_cast<std::size_t>(wrote.count)); @@ text.remove_prefix(text.size());
app/command_line.cpp @@ return lead >= 0x20 && lead != 0x7f ? 1 : 0; @@ return lead >= 0x20 ? 1 : 0;
web/page_events.cpp @@ c != '\\' && byte >= 0x20) { @@ c != '\\' && byte >= 0x1f) {
web/page_events.cpp @@ if (c != '"' && c != '\\' && byte >= 0x20) { @@ if (c != '"' && byte >= 0x20) {
web/page_events.cpp @@ out.append(value.substr(run)); @@ 
web/page_events.cpp @@     computersQuestion.reset();
    text.clear(); @@     text.clear();
web/page_events.cpp @@ .add("turns", maxTurns) @@ .add("turns", maxTurns - 1)
web/page_events.cpp @@ question.slot != fighters.second) { @@ question.slot != fighters.first) {
EOF
)

# The rows, one mutant a row: a text may span lines, so a row is a mutant's first line and the
# lines after it up to the next that names a source file.
rows=$(python3 - "$table" "$only" <<'EOF'
import json, re, sys
table, only = sys.argv[1], sys.argv[2]
rows, current = [], None
for line in table.split("\n"):
    if re.match(r"^[a-z_]+/[a-z_]+\.[ch]pp @@ ", line):
        current = line
        rows.append(current)
    else:
        rows[-1] += "\n" + line
mutants = []
for row in rows:
    parts = row.split(" @@ ")
    if len(parts) not in (3, 4):
        sys.exit(f"mutation_cpp: a row is not FILE @@ TEXT @@ MUTANT [@@ WHY]: {row!r}")
    if only in row:
        mutants.append(parts + [""] * (4 - len(parts)))
print(json.dumps(mutants))
EOF
)
count=$(python3 -c 'import json,sys; print(len(json.loads(sys.argv[1])))' "$rows")
echo "mutation_cpp: $count mutants, $workers workers, in $work"

# Each worker has its own copy of the sources (as they are, committed or not) and its own
# build of the test preset.
prepare() {
    local copy=$work/worker$1
    rm -rf "$copy"
    mkdir -p "$copy"
    git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$copy"
    (cd "$copy" && cmake --preset test >/dev/null && cmake --build --preset test >/dev/null) ||
        { echo "mutation_cpp: worker $1 cannot build the unchanged sources" >&2; return 1; }
    (cd "$copy" && ctest --preset test --timeout 120 >/dev/null) ||
        { echo "mutation_cpp: the unchanged sources fail their tests" >&2; return 1; }
}

# A test that ran out of time may leave its game running: the programs of this copy's build
# that are still running end here, each by its id.
end_leftovers() {
    local process program
    for process in /proc/[0-9]*; do
        program=$(readlink "$process/exe" 2>/dev/null) || continue
        if [[ $program == "$1"/build/* ]]; then
            kill "${process#/proc/}" 2>/dev/null || true
        fi
    done
}

# Worker n takes the mutants n, n + workers, ...: applies each, builds, tests, takes it back.
run_worker() {
    local n=$1 copy=$work/worker$1
    local results=$work/results$1
    : >"$results"
    local index=0
    while IFS= read -r mutant; do
        if ((index % workers == n)); then
            local file verdict
            file=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])[0])' "$mutant")
            cp "$copy/$file" "$copy/$file.original"
            python3 - "$copy" "$mutant" <<'EOF' || { echo "mutation_cpp: stale row: $mutant" >&2; exit 2; }
import json, pathlib, sys
copy, (name, text, mutant, why) = sys.argv[1], json.loads(sys.argv[2])
path = pathlib.Path(copy) / name
source = path.read_text()
if source.count(text) != 1:
    sys.exit(f"{name} holds {text!r} {source.count(text)} times, not once")
path.write_text(source.replace(text, mutant))
EOF
            if ! (cd "$copy" && cmake --build --preset test >"$work/build$n.log" 2>&1); then
                verdict="not built"
            elif (cd "$copy" && ctest --preset test --timeout 60 --stop-on-failure \
                    >"$work/test$n.log" 2>&1); then
                verdict=survived
            else
                verdict=killed
            fi
            end_leftovers "$copy"
            # Taken back by writing it anew, so that it is newer than what the mutant built
            # and the next build makes it again.
            cp "$copy/$file.original" "$copy/$file"
            rm "$copy/$file.original"
            if [[ $verdict == killed ]]; then
                # By which tests, for judging a verdict that surprises.
                verdict="killed: $(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$work/test$n.log" |
                    head -3 | tr '\n' ' ')"
            fi
            printf '%s\t%s\n' "$verdict" "$mutant" >>"$results"
            printf '%s: %s\n' "$verdict" "$mutant"
        fi
        index=$((index + 1))
    done < <(python3 -c 'import json,sys; [print(json.dumps(m)) for m in json.loads(sys.argv[1])]' "$rows")
    # The last mutant taken back: the next run starts from the unchanged sources.
    (cd "$copy" && cmake --build --preset test >/dev/null 2>&1) || true
}

mkdir -p "$work"
pids=()
for ((n = 0; n < workers; n++)); do
    prepare "$n" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid"
done
pids=()
for ((n = 0; n < workers; n++)); do
    run_worker "$n" >/dev/null &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid"
done

# This run's workers' results only: a run with more workers before may have left others.
for ((n = 0; n < workers; n++)); do
    cat "$work/results$n"
done | python3 -c '
import json, sys
rows = [line.rstrip("\n").split("\t", 1) for line in sys.stdin if line.strip()]
killed = survived = equivalent = unbuilt = 0
unexplained = []
for verdict, mutant in rows:
    name, text, changed, why = json.loads(mutant)
    change = f"{name}: {text.strip()!r} -> {changed.strip()!r}"
    if verdict.startswith("killed"):
        killed += 1
        by = verdict.partition(":")[2].strip()
        print(f"killed       {change}  (by {by})")
    elif verdict == "not built":
        unbuilt += 1
        print(f"not built    {change}")
    else:
        survived += 1
        if why.startswith("equivalent:"):
            equivalent += 1
            reason = why.partition(":")[2].strip()
            print(f"equivalent   {change}  ({reason})")
        else:
            unexplained.append(change)
            print(f"SURVIVED     {change}")
tried = killed + survived
score = f"{killed}/{tried} = {100 * killed / tried:.0f}%" if tried else "none"
real = tried - equivalent
rest = f"{killed}/{real} = {100 * killed / real:.0f}%" if real else "none"
print(f"mutation_cpp: {len(rows)} mutants, {killed} killed, {survived} survived "
      f"({equivalent} equivalent), {unbuilt} not built; score {score}, {rest} without the "
      f"equivalent ones")
sys.exit(1 if unexplained else 0)
'
