// A game's fights told as a result: the wins of each hero, its champion (the one with most
// wins, if one alone has most), and a line in words for Share. No DOM: the board's fights in
// (as GameState keeps them: {first, second, kinds, winner, refused, turn}), words out.
import { capitalized } from "./capitalized.js";

export function tally(fights) {
    const heroes = new Map();
    let fought = 0;
    for (const fight of fights) {
        // A refused pair never fought (and has no kinds).
        if (fight.refused) {
            continue;
        }
        fought++;
        [fight.first, fight.second].forEach((slot, i) => {
            const name = `slot ${slot} ${fight.kinds[i]}`;
            if (!heroes.has(name)) {
                heroes.set(name, { name, slot, wins: 0, fights: 0 });
            }
            const hero = heroes.get(name);
            hero.fights++;
            if (fight.winner === slot) {
                hero.wins++;
            }
        });
    }
    const rows = [...heroes.values()].sort((a, b) => b.wins - a.wins || a.slot - b.slot);
    // The champion won more than any other hero, and so at least once.
    const [top, next] = rows;
    const champion = top !== undefined && top.wins > (next?.wins ?? 0) ? top : null;
    return { rows, champion, fought };
}

const wins = (n) => (n === 1 ? "1 win" : `${n} wins`);
const count = (n) => (n === 1 ? "1 fight" : `${n} fights`);

// The result in a line: who won the most of how many fights, or that none did.
export function summary(fights) {
    const { rows, champion, fought } = tally(fights);
    if (fought === 0) {
        return "";
    }
    if (champion !== null) {
        return `Arena: ${capitalized(champion.name)} is the `
            + `champion, with ${wins(champion.wins)} of ${count(fought)}.`;
    }
    const top = rows.filter((r) => r.wins === rows[0].wins && r.wins > 0);
    return top.length > 0
        ? `Arena: ${top.map((r) => r.name).join(" and ")} share the lead with `
          + `${wins(top[0].wins)} each, of ${count(fought)}.`
        : `Arena: no winner in ${count(fought)}.`;
}

export { wins };
