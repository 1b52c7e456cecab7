// Taps on a group of keys (the keypad's, the answers'): each finger counts on its own, so taps
// that overlap each type; a tap types on the key it began on once it lifts there, also after
// sliding on it; and a tap never takes the focus, so the keyboard's next key goes where it
// went before. Enter or Space on a key the keyboard reached types it too.

// Which key each pointer that is down went down on. No DOM: ids and keys in, keys out.
export class Taps {
    constructor() {
        this.down = new Map();
    }

    press(pointer, key) {
        this.down.set(pointer, key);
    }

    // The key the pointer went down on (null for one that went down elsewhere), as it lifts
    // or the browser takes it back for a gesture of its own.
    lift(pointer) {
        const key = this.down.get(pointer);
        this.down.delete(pointer);
        return key === undefined ? null : key;
    }

    isDown(key) {
        for (const k of this.down.values()) {
            if (k === key) {
                return true;
            }
        }
        return false;
    }
}

export function inside(rect, x, y) {
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

// Calls activate(key) for each tap on an element of group matching selector.
export function listenForTaps(group, selector, activate) {
    const taps = new Taps();
    const keyOf = (event) => {
        const key = event.target instanceof Element ? event.target.closest(selector) : null;
        return key && group.contains(key) ? key : null;
    };
    const release = (key) => {
        if (key && !taps.isDown(key)) {
            key.classList.remove("down");
        }
    };
    const onDown = (event) => {
        const key = keyOf(event);
        if (key === null || event.button !== 0 || key.disabled) {
            return;
        }
        // No focus for the key, and no mouse events after a touch.
        event.preventDefault();
        if (key.setPointerCapture) {
            key.setPointerCapture(event.pointerId);
        }
        taps.press(event.pointerId, key);
        key.classList.add("down");
    };
    const onUp = (event) => {
        const key = taps.lift(event.pointerId);
        release(key);
        if (key !== null && inside(key.getBoundingClientRect(), event.clientX, event.clientY)) {
            activate(key);
        }
    };
    const onCancel = (event) => release(taps.lift(event.pointerId));
    // Mouse buttons focus on mousedown where the pointer's default was not enough.
    const onMouseDown = (event) => {
        if (keyOf(event)) {
            event.preventDefault();
        }
    };
    // A click of the pointer's was typed as it lifted; one with no pointer (Enter or Space
    // on a focused key, a screen reader's) types here.
    const onClick = (event) => {
        const key = keyOf(event);
        if (key !== null && event.detail === 0) {
            activate(key);
        }
    };
    const listeners = [["pointerdown", onDown], ["pointerup", onUp], ["pointercancel", onCancel],
        ["mousedown", onMouseDown], ["click", onClick]];
    for (const [type, listener] of listeners) {
        group.addEventListener(type, listener);
    }
    return {
        dispose() {
            for (const [type, listener] of listeners) {
                group.removeEventListener(type, listener);
            }
        },
    };
}
