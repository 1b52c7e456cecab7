// The fight strip: the fight in a few lines, for a phone, where the board is out of view
// beside the answers: both fighters, a Health meter each with the game's Health, the turn,
// the last strike, and once the fight is over its winner with the Health left. Drawn from the
// game's events (GameState), never from its text.
import { frameDraw } from "./frame_draw.js";
import { showHealth } from "./health_meter.js";

// strip: the strip's element (hidden while no fight is to be shown); the turn count is out of
// the game's fight length. state: the game's (GameState). playerOf(slot): who plays that
// fighter ("you", "the computer"), said beside its name; null where the player plays both.
export function createFightStrip(strip, { state: board, playerOf = () => null }) {
    const document = strip.ownerDocument;
    // The fight last shown, which stays until a hero is placed or the game is over.
    let shownFight = null;

    function element(tag, className, text = "") {
        const e = document.createElement(tag);
        if (className) {
            e.className = className;
        }
        e.textContent = text;
        return e;
    }

    function fighter(f, health, won, asked) {
        const box = element("div", "strip-fighter");
        box.classList.toggle("winner", won);
        box.classList.toggle("fallen", health <= 0);
        box.classList.toggle("asked", asked);
        const who = playerOf(f.slot);
        const name = element("span", "strip-name",
                             `Slot ${f.slot} ${f.kind}${who === null ? "" : ` (${who})`}`);
        const meter = element("div", "strip-meter");
        meter.setAttribute("role", "meter");
        meter.setAttribute("aria-label", `Slot ${f.slot} Health`);
        meter.setAttribute("aria-valuemin", "0");
        const fill = element("div", "fill");
        showHealth(meter, fill, f.start, health);
        meter.append(fill);
        box.append(name, meter, element("span", "strip-health", `Health ${health}`));
        return box;
    }

    function lastStrike() {
        const s = board.log.at(-1);
        if (!s) {
            return "No strike yet.";
        }
        const harm = s.damage > 0 ? `${s.damage} harm` : "no harm";
        return `Slot ${s.striker} strikes slot ${s.struck}: ${harm}, `
            + (s.health <= 0 ? `slot ${s.struck} falls` : `${s.health} left`);
    }

    function draw() {
        const fight = board.fight;
        if (fight === null || fight.refused || board.fighters === null || fight !== shownFight) {
            strip.hidden = true;
            strip.replaceChildren();
            delete strip.dataset.state;
            return;
        }
        const asked = board.asked;
        const over = fight.winner !== null;
        strip.dataset.state = over ? "over" : "running";
        const row = element("div", "strip-fighters");
        board.fighters.forEach((f, i) => {
            row.append(fighter(f, fight.health[i], fight.winner === f.slot,
                               asked !== null && asked.slot === f.slot));
            if (i === 0) {
                row.append(element("span", "strip-turn", `Turn ${fight.turn} of ${board.fightTurns}`));
            }
        });
        const line = over ? element("p", "strip-winner", winnerLine())
                          : element("p", "strip-last", lastStrike());
        strip.replaceChildren(row, line);
        strip.hidden = false;
    }

    // The winner over the fight, with the Health each has left.
    function winnerLine() {
        const fight = board.fight;
        const left = board.fighters.map((f, i) => `slot ${f.slot} ${fight.health[i]}`);
        if (fight.winner === 0) {
            return `No winner after ${board.fightTurns} turns (Health left: ${left.join(", ")}).`;
        }
        const i = fight.winner === fight.first ? 0 : 1;
        const f = board.fighters[i];
        return `Slot ${f.slot} ${f.kind} wins in turn ${fight.turn}, with `
            + `${fight.health[i]} Health left (slot ${board.fighters[1 - i].slot}: `
            + `${fight.health[1 - i]}).`;
    }

    const drawing = frameDraw(draw);
    const schedule = drawing.soon;

    draw();
    return {
        event(event) {
            if (event.type === "fightBegun") {
                shownFight = board.fight;
            } else if (event.type === "heroPlaced" || event.type === "fightRefused") {
                shownFight = null;
            }
            schedule();
        },
        inputEnded: schedule,
        over: schedule,
        start() {
            shownFight = null;
            draw();
        },
        // Drawn again (who plays which fighter changed).
        refresh: () => schedule(),
        // Held, the strip is drawn only once let go (a kept game's replay).
        hold: (held) => drawing.hold(held),
        // What the strip shows, for scripts and tests: null while hidden.
        state() {
            return strip.hidden ? null : { state: strip.dataset.state, text: strip.innerText };
        },
    };
}
