// The board beside the terminal: the slots as cards and the last fight, drawn from the
// game's state (GameState, kept from the game's events), never from the game's text.
import { capitalized } from "./capitalized.js";
import { frameDraw } from "./frame_draw.js";
import { showHealth } from "./health_meter.js";


// A value and its bonus, "14 + 4", "10 − 1".
const withBonus = (value, bonus) => `${value} ${bonus < 0 ? "\u2212" : "+"} ${Math.abs(bonus)}`;

// slotsList: the <ol> for the cards; fightPanel: the element for the fight; news: a polite live
// region that says each fight's outcome once; state: the game's (GameState); playerOf(slot): who
// plays that fighter ("you", "your friend", ...), said beside its slot, or null.
export function createBoard(slotsList, fightPanel, news, { state: board,
                                                          playerOf = () => null }) {
    const document = slotsList.ownerDocument;

    function element(tag, attributes = {}, ...children) {
        const e = document.createElement(tag);
        for (const [name, value] of Object.entries(attributes)) {
            if (name === "text") {
                e.textContent = value;
            } else {
                e.setAttribute(name, value);
            }
        }
        e.append(...children);
        return e;
    }

    function drawSlots() {
        const fight = board.running() ? board.fight : null;
        slotsList.replaceChildren(...board.slots.map((h, i) => {
            const slot = i + 1;
            const card = element("li", { class: "card" });
            const heading = element("h3", { text: `Slot ${slot}` });
            card.append(heading);
            if (h === null) {
                card.classList.add("empty");
                card.append(element("p", { class: "kind", text: "Empty" }));
                return card;
            }
            if (board.marked && board.marked.slot === slot) {
                card.classList.add("marked");
                heading.append(" ", element("span", { class: "badge",
                    text: board.marked.how === "added" ? "new" : "changed" }));
            }
            if (fight && (slot === fight.first || slot === fight.second)) {
                card.classList.add("fighting");
            }
            card.append(element("p", { class: "kind", text: `${h.race} ${h.class}` }));
            const stats = element("dl");
            for (const [label, value] of [["Streinght", h.streinght], ["Agility", h.agility],
                ["Magic", h.magic], ["Health", h.health],
                ["Weapon", `${h.weapon.name} +${h.weapon.bonus}`], ["Armor", h.armor]]) {
                stats.append(element("div", {}, element("dt", { text: label }),
                                     element("dd", { text: String(value) })));
            }
            card.append(stats);
            return card;
        }));
    }

    // A fighter's box, kept for the whole fight so that its bar can move to each new Health.
    function fighterBox(fighter) {
        const fill = element("div", { class: "fill" });
        const bar = element("div", { class: "meter", role: "meter",
            "aria-label": `Slot ${fighter.slot} Health`, "aria-valuemin": "0" }, fill);
        const health = element("p", { class: "health", "aria-hidden": "true" });
        const who = playerOf(fighter.slot);
        const box = element("div", { class: "fighter" },
            element("p", { class: "who",
                           text: `Slot ${fighter.slot}${who === null ? "" : ` (${who})`}` }),
            element("p", { class: "kind", text: fighter.kind }), bar, health);
        return {
            box,
            slot: fighter.slot,
            show(now, won, asked) {
                // The bar's move is a transition on its width (see .meter in the stylesheet).
                showHealth(bar, fill, fighter.start, now);
                health.textContent = now <= 0 ? `Health ${now}: fallen` : `Health ${now}`;
                box.classList.toggle("fallen", now <= 0);
                box.classList.toggle("winner", won);
                box.classList.toggle("asked", asked);
            },
        };
    }

    function strikeItem({ strike: s, fallen }, last) {
        const what = element("span", { class: "what",
            text: `${capitalized(s.exchange)}: ${s.striker} strikes ${s.struck}` });
        if (fallen) {
            what.append(" ", element("span", { class: "tag fallen",
                                            text: "fallen, strikes back" }));
        }
        if (last) {
            what.append(" ", element("span", { class: "tag last",
                text: board.running() ? "latest" : "last blow" }));
        }
        const harm = s.damage > 0 ? `${s.damage} harm` : "no harm";
        const left = s.health <= 0 ? `${s.struck} falls at ${s.health}`
                                   : `${s.struck} has ${s.health} left`;
        const sum = element("span", { class: "sum", text:
            `attack ${withBonus(s.attack, s.attackBonus)} against defence `
            + `${withBonus(s.defence, s.defenceBonus)}: ${harm}; ${left}` });
        return element("li", last ? { class: "last" } : {}, what, sum);
    }

    // The turns' items for the list of strikes by turn.
    function turnItems() {
        const lastStrike = board.turns.flatMap((t) => t.strikes).at(-1);
        return board.turns.map((t) => element("li", {},
            element("h4", { text: `Turn ${t.turn}` }),
            t.strikes.length
                ? element("ol", { class: "strikes" },
                          ...t.strikes.map((s) => strikeItem(s, s === lastStrike)))
                : element("p", { class: "quiet", text: "No strike yet." })));
    }

    // How a fight begins, with the menus' answers as far as the game has told them.
    function noFight() {
        const start = board.action("mainMenu", "fight");
        const fight = board.action("fightMenu", "fight");
        if (start === null) {
            return "No fight yet: fill two slots, then start a fight.";
        }
        return `No fight yet: fill two slots, then choose ${start.answer}`
            + `${start.text ? ` (${start.text})` : ""}${fight ? ` and ${fight.answer}` : ""}.`;
    }

    // What the fight panel draws now: the fight, and for a fight fought its parts that stay
    // (the bars move only on an element that stays in the page).
    let shown = { fight: undefined };

    function drawFight() {
        const fight = board.fight;
        if (fight === null) {
            const hint = noFight();
            if (shown.fight !== null || shown.hint !== hint) {
                fightPanel.replaceChildren(element("p", { class: "quiet", text: hint }));
            }
            shown = { fight, hint };
            return;
        }
        if (fight.refused) {
            if (shown.fight !== fight) {
                fightPanel.replaceChildren(element("p", { class: "refused" },
                    element("strong", { text: "Refused. " }), board.result()));
            }
            shown = { fight };
            return;
        }
        if (shown.fight !== fight) {
            const boxes = board.fighters.map(fighterBox);
            // The list stays through the fight, so that it keeps the focus a keyboard gave it
            // to scroll.
            shown = { fight, boxes, status: element("p", { class: "status" }),
                      strikes: element("div", { class: "strikes-box" }),
                      turns: element("ol", { class: "turns", tabindex: "0",
                                             "aria-label": "Strikes by turn" }) };
            shown.strikes.append(element("p", { class: "quiet", text: "None yet." }));
            fightPanel.replaceChildren(
                element("div", { class: "fighters" }, boxes[0].box,
                        element("span", { class: "versus", "aria-hidden": "true", text: "vs" }),
                        boxes[1].box),
                shown.status, element("h3", { text: "Strikes" }), shown.strikes);
        }
        const asked = board.asked;
        shown.boxes.forEach((b, i) => b.show(fight.health[i],
            fight.winner === board.fighters[i].slot, asked !== null && asked.slot === b.slot));
        shown.status.textContent = fight.winner !== null ? board.result()
            : board.finished ? `Unfinished: the game ended in turn ${fight.turn}.`
            : asked === null ? `Turn ${fight.turn} of ${board.fightTurns}`
            : `Turn ${fight.turn} of ${board.fightTurns}: slot ${asked.slot} chooses its `
              + `${asked.exchange} bonus`;
        if (board.log.length) {
            if (!shown.turns.isConnected) {
                shown.strikes.replaceChildren(shown.turns);
            }
            shown.turns.replaceChildren(...turnItems());
            // The newest strike stays in view.
            shown.turns.scrollTop = shown.turns.scrollHeight;
        }
    }

    let announced = null;
    function announce() {
        const result = board.result();
        if (result !== announced) {
            announced = result;
            news.textContent = result || "";
        }
    }

    function draw() {
        drawSlots();
        drawFight();
        announce();
    }

    // Drawing waits for the next frame: a fight sends many events between two reads.
    const drawing = frameDraw(draw);
    const scheduleDraw = drawing.soon;

    draw();
    return {
        start: draw,
        event: scheduleDraw,
        inputEnded: scheduleDraw,
        over: scheduleDraw,
        // Held, the board is drawn only once let go (a kept game's replay).
        hold: (held) => drawing.hold(held),
    };
}
