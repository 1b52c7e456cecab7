// The board beside the terminal: the ten slots as cards and the last fight, drawn from the
// game's events (Module.arenaEvent), never from its text.
//
// For scripts and tests: window.arenaState() returns {slots, fight, log} as the events left
// them: slots[n - 1] is slot n's hero or null, fight the last fight begun ({first, second,
// winner}; winner null while it runs, 0 when it ended with no winner), log its strikes.
"use strict";
(() => {
    const slotCount = 10;
    const exchangeNames = { direct: "Direct", special: "Special", magic: "Magic" };

    let slots, fight, log, turn, marked, fightMax;

    function reset() {
        slots = new Array(slotCount).fill(null);
        fight = null;
        log = [];
        turn = 0;
        // The slot just added or changed, and how.
        marked = null;
        // Each fighter's Health when the fight began: the full length of its bar.
        fightMax = {};
        draw();
    }

    function hero(slot) {
        return slot >= 1 && slot <= slotCount ? slots[slot - 1] : null;
    }

    function onEvent(event) {
        switch (event.type) {
        case "heroPlaced": {
            const { slot, type, ...fields } = event;
            if (slot >= 1 && slot <= slotCount) {
                marked = { slot, how: slots[slot - 1] === null ? "added" : "changed" };
                slots[slot - 1] = { ...fields, weapon: { ...event.weapon } };
            }
            break;
        }
        case "fightBegun":
            fight = { first: event.first, second: event.second, winner: null };
            log = [];
            turn = 0;
            fightMax = {};
            for (const slot of [event.first, event.second]) {
                fightMax[slot] = hero(slot) ? hero(slot).health : 0;
            }
            break;
        case "turnBegun":
            turn = event.turn;
            break;
        case "strike":
            log.push({ ...event });
            if (hero(event.struck)) {
                hero(event.struck).health = event.health;
            }
            break;
        case "fightEnded":
            if (fight) {
                fight.winner = event.winner;
            }
            break;
        case "healthRestored":
            if (hero(event.slot)) {
                hero(event.slot).health = event.health;
            }
            break;
        }
        scheduleDraw();
    }

    function state() {
        return JSON.parse(JSON.stringify({ slots, fight, log }));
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
        const list = document.getElementById("slots");
        list.replaceChildren(...slots.map((h, i) => {
            const slot = i + 1;
            const card = element("li", { class: "card" });
            const heading = element("h3", { text: `Slot ${slot}` });
            card.append(heading);
            if (h === null) {
                card.classList.add("empty");
                card.append(element("p", { class: "kind", text: "Empty" }));
                return card;
            }
            if (marked && marked.slot === slot) {
                card.classList.add("marked");
                heading.append(" ", element("span", { class: "badge",
                    text: marked.how === "added" ? "new" : "changed" }));
            }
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
        const h = hero(slot);
        const health = h ? h.health : 0;
        const max = Math.max(fightMax[slot] || 0, health, 1);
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
        if (fight.winner === slot) {
            box.classList.add("winner");
        }
        return box;
    }

    function drawFight() {
        const panel = document.getElementById("fight");
        if (fight === null) {
            panel.replaceChildren(element("p", { class: "quiet",
                text: "No fight yet: fill two slots, then choose 3 (Start the fight) and 2." }));
            return;
        }
        const status = fight.winner === null ? `Turn ${turn} of 10`
            : fight.winner === 0 ? "No winner after ten turns"
            : `Slot ${fight.winner} is the winner`;
        // Focusable, so that a keyboard can scroll a long log.
        const strikes = element("ol", { class: "strikes", tabindex: "0", "aria-label": "Strikes" },
            ...log.map((s) => element("li", { text: strikeText(s) })));
        panel.replaceChildren(
            element("div", { class: "fighters" }, fighter(fight.first),
                    element("span", { class: "versus", "aria-hidden": "true", text: "vs" }),
                    fighter(fight.second)),
            element("p", { class: "status", text: status }),
            element("h3", { text: "Strikes" }),
            log.length ? strikes : element("p", { class: "quiet", text: "None yet." }));
        // The newest strike stays in view.
        const shownStrikes = panel.querySelector(".strikes");
        if (shownStrikes) {
            shownStrikes.scrollTop = shownStrikes.scrollHeight;
        }
    }

    function draw() {
        if (document.getElementById("slots")) {
            drawSlots();
            drawFight();
        }
    }

    reset();
    window.arenaBoard = { event: onEvent, reset };
    window.arenaState = state;
})();
