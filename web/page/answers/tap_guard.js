// One tap, one move: a click that a pointer's press and lift make acts only on the control
// that both the press and the lift were on. The browser sends a tap's click after the finger
// has lifted, to whatever is under it by then; when the tap moved the page (an answer that
// brings the next question, say), that is another control, which must not act for it.
// A click with no pointer behind it (a keyboard's Enter or Space, a screen reader's, a
// script's) is let through.
//
// One move per intention: a finger's second tap, soon after one that acted, on a control that
// was not under the finger then (it appeared or moved there since: the next question's answer
// where the last one was) does nothing; a tap after the settle time, or on a control that
// stayed where it was (the keypad's keys, typed quickly), acts.
import { inside } from "./taps.js";

const controls = "button, a[href], input, select, textarea, summary, label, [role=button]";
// Longer than the gap of a double tap, shorter than reading a new question takes.
export const settleTime = 500;

export function controlAt(target) {
    return target instanceof Element ? target.closest(controls) : null;
}

// The press's control and the lift's, for the click that follows; no DOM.
export class TapRecord {
    constructor() {
        this.tap = null;
    }

    press(control) {
        this.tap = { down: control, up: undefined };
    }

    lift(control) {
        if (this.tap !== null) {
            this.tap.up = control;
        }
    }

    cancel() {
        this.tap = null;
    }

    // Whether a pointer's click on this control is the tap's own; the tap is then spent.
    clickAllowed(control) {
        const tap = this.tap;
        this.tap = null;
        return tap !== null && tap.down === control && tap.up === control;
    }
}

// The presses of fingers that acted, no DOM: a press's time, its control and point, and the
// rectangles of the page's controls at the last press that acted (Map control -> rect, taken
// only when asked).
export class SettleRecord {
    constructor(settle = settleTime) {
        this.settle = settle;
        // {time, rects} of the last press that acted, null before one.
        this.last = null;
    }

    // Whether a press at time on control (null: none) at x, y acts.
    acts(time, control, x, y) {
        const last = this.last;
        if (last === null || control === null || time - last.time >= this.settle) {
            return true;
        }
        const rect = last.rects.get(control);
        return rect !== undefined && inside(rect, x, y);
    }

    // A press: whether it acts; one that acts is the one the next is measured against.
    press(time, control, x, y, rects) {
        if (!this.acts(time, control, x, y)) {
            return false;
        }
        this.last = { time, rects: rects() };
        return true;
    }
}

const fingers = new Set(["touch", "pen"]);

export function createTapGuard(document) {
    const record = new TapRecord();
    const settle = new SettleRecord();
    const window = document.defaultView;
    const now = () => window.performance.now();
    // The pointers whose press does nothing, to their lift and click.
    const idle = new Set();
    const rects = () => new Map(Array.from(document.querySelectorAll(controls),
                                           (c) => [c, c.getBoundingClientRect()]));
    // A press counts from when the finger went down (its event's time), not from when a busy
    // page got to it.
    const onDown = (event) => {
        const control = controlAt(event.target);
        if (fingers.has(event.pointerType)
            && !settle.press(event.timeStamp, control, event.clientX, event.clientY, rects)) {
            // Nothing for this press: no key of the page's sees it, no focus, no click.
            idle.add(event.pointerId);
            event.preventDefault();
            event.stopImmediatePropagation();
            record.press(null);
            return;
        }
        record.press(control);
    };
    // A key that captured the pointer is its target to the end: what is under the finger as
    // it lifts is where the tap ended.
    const onUp = (event) => {
        if (idle.delete(event.pointerId)) {
            event.stopImmediatePropagation();
            return;
        }
        record.lift(controlAt(
            document.elementFromPoint(event.clientX, event.clientY) || event.target));
    };
    const onCancel = (event) => {
        if (idle.delete(event.pointerId)) {
            event.stopImmediatePropagation();
        }
        record.cancel();
    };
    const onClick = (event) => {
        if (event.detail === 0) {
            return;
        }
        if (!record.clickAllowed(controlAt(event.target))) {
            event.preventDefault();
            event.stopImmediatePropagation();
        }
    };
    const listeners = [["pointerdown", onDown], ["pointerup", onUp],
        ["pointercancel", onCancel], ["click", onClick]];
    for (const [type, listener] of listeners) {
        document.addEventListener(type, listener, true);
    }
    return {
        // How soon after a tap another on a control that came since does nothing (ms): a
        // script that taps at its own pace rather than a hand's may set it (0: never).
        get settleTime() {
            return settle.settle;
        },
        set settleTime(ms) {
            settle.settle = Number(ms) || 0;
        },
        // Whether a finger's tap at x, y would act now (for scripts that tap at a page's pace
        // rather than a hand's).
        tapActs(x, y) {
            const at = document.elementFromPoint(x, y);
            return settle.acts(now(), at === null ? null : controlAt(at), x, y);
        },
        dispose() {
            for (const [type, listener] of listeners) {
                document.removeEventListener(type, listener, true);
            }
        },
    };
}
