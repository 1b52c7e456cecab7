// One tap, one move: a click that a pointer's press and lift make acts only on the control
// that both the press and the lift were on. The browser sends a tap's click after the finger
// has lifted, to whatever is under it by then; when the tap moved the page (an answer that
// brings the next question, say), that is another control, which must not act for it.
// A click with no pointer behind it (a keyboard's Enter or Space, a screen reader's, a
// script's) is let through.
const controls = "button, a[href], input, select, textarea, summary, label, [role=button]";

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

export function createTapGuard(document) {
    const record = new TapRecord();
    const onDown = (event) => record.press(controlAt(event.target));
    // A key that captured the pointer is its target to the end: what is under the finger as
    // it lifts is where the tap ended.
    const onUp = (event) => record.lift(controlAt(
        document.elementFromPoint(event.clientX, event.clientY) || event.target));
    const onCancel = () => record.cancel();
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
        dispose() {
            for (const [type, listener] of listeners) {
                document.removeEventListener(type, listener, true);
            }
        },
    };
}
