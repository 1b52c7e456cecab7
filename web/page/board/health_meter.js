// A fighter's Health meter, for the eye and for screen readers: its bar as long as the Health
// left of the most the hero had in the fight (its Health as the fight began, or more).
//
// meter: the [role=meter] element, whose fill's width follows --health (see .meter and
// .strip-meter in the stylesheet); start: the Health as the fight began.
export function showHealth(meter, fill, start, health) {
    const max = Math.max(start, health, 1);
    const shown = Math.min(Math.max(health, 0), max);
    meter.setAttribute("aria-valuemax", String(max));
    meter.setAttribute("aria-valuenow", String(shown));
    meter.setAttribute("aria-valuetext", `${health} of ${max}`);
    fill.style.setProperty("--health", `${(100 * shown) / max}%`);
}
