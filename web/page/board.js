// The board beside the terminal: the slots as cards and the last fight, drawn from the
// board's state (BoardState, kept from the game's events), never from the game's text.
import { BoardState } from "./board_state.js";

const exchangeNames = { direct: "Direct", special: "Special", magic: "Magic" };

// slotsList: the <ol> for the cards; fightPanel: the element for the fight.
export function createBoard(slotsList, fightPanel) {
    const board = new BoardState();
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

    function strikeText(s) {
        const what = `${exchangeNames[s.exchange] || s.exchange}: ${s.striker} strikes ${s.struck}`;
        return s.damage > 0 ? `${what} for ${s.damage}; ${s.struck} has ${s.health} left`
                            : `${what}, no harm; ${s.struck} has ${s.health} left`;
    }

    function drawSlots() {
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
            const fight = board.fight;
            if (fight && fight.winner === null && (slot === fight.first || slot === fight.second)) {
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

    function fighter(slot) {
        const h = board.hero(slot);
        const health = h ? h.health : 0;
        const max = Math.max(board.fightMax[slot] || 0, health, 1);
        const shown = Math.min(Math.max(health, 0), max);
        const name = h ? `${h.race} ${h.class}` : "";
        const bar = element("div", {
            class: "meter", role: "meter", "aria-label": `Slot ${slot} Health`,
            "aria-valuemin": "0", "aria-valuemax": String(max), "aria-valuenow": String(shown),
            "aria-valuetext": `${health} of ${max}`,
        }, element("div", { class: "fill", style: `width: ${(100 * shown) / max}%` }));
        const box = element("div", { class: "fighter" },
            element("p", { class: "who", text: `Slot ${slot}` }),
            element("p", { class: "kind", text: name }),
            bar,
            element("p", { class: "health", "aria-hidden": "true", text: `Health ${health}` }));
        if (board.fight.winner === slot) {
            box.classList.add("winner");
        }
        return box;
    }

    function drawFight() {
        if (board.fight === null) {
            fightPanel.replaceChildren(element("p", { class: "quiet",
                text: "No fight yet: fill two slots, then choose 3 (Start the fight) and 2." }));
            return;
        }
        const status = board.fight.winner === null ? `Turn ${board.turn} of 10`
            : board.fight.winner === 0 ? "No winner after ten turns"
            : `Slot ${board.fight.winner} is the winner`;
        // Focusable, so that a keyboard can scroll a long log.
        const strikes = element("ol", { class: "strikes", tabindex: "0", "aria-label": "Strikes" },
            ...board.log.map((s) => element("li", { text: strikeText(s) })));
        fightPanel.replaceChildren(
            element("div", { class: "fighters" }, fighter(board.fight.first),
                    element("span", { class: "versus", "aria-hidden": "true", text: "vs" }),
                    fighter(board.fight.second)),
            element("p", { class: "status", text: status }),
            element("h3", { text: "Strikes" }),
            board.log.length ? strikes : element("p", { class: "quiet", text: "None yet." }));
        // The newest strike stays in view.
        const shownStrikes = fightPanel.querySelector(".strikes");
        if (shownStrikes) {
            shownStrikes.scrollTop = shownStrikes.scrollHeight;
        }
    }

    function draw() {
        drawSlots();
        drawFight();
    }

    // Drawing waits for the next frame: a fight sends many events between two reads.
    let drawPending = false;
    function scheduleDraw() {
        if (!drawPending) {
            drawPending = true;
            requestAnimationFrame(() => {
                drawPending = false;
                draw();
            });
        }
    }

    draw();
    return {
        event(event) {
            board.event(event);
            scheduleDraw();
        },
        reset() {
            board.reset();
            draw();
        },
        state: () => board.snapshot(),
    };
}
