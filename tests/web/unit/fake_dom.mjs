// A few elements, a document and a window, as the page's input modules meet them, for their
// listeners to be tested in Node.js: elements with a box on the page, parents, classes and
// listeners; events dispatched straight to the listeners. Importing it makes these elements
// the page's Element.

// addEventListener and its kin, as the browser keeps them: a listener added with capture is
// removed only with capture.
export class Listeners {
    constructor() {
        this.listeners = [];
    }

    addEventListener(type, listener, capture = false) {
        this.listeners.push({ type, listener, capture: Boolean(capture) });
    }

    removeEventListener(type, listener, capture = false) {
        this.listeners = this.listeners.filter((l) => !(l.type === type && l.listener === listener
                                                         && l.capture === Boolean(capture)));
    }

    // Sends an event of type to every listener; the event, to see what they made of it.
    dispatch(type, fields = {}) {
        const event = {
            type, button: 0, pointerId: 1, clientX: 0, clientY: 0, detail: 1, ...fields,
            defaultPrevented: false, stopped: false,
            preventDefault() {
                this.defaultPrevented = true;
            },
            stopImmediatePropagation() {
                this.stopped = true;
            },
        };
        for (const { listener } of this.listeners.filter((l) => l.type === type)) {
            listener(event);
        }
        return event;
    }
}

export class Element extends Listeners {
    // tag: "button", "span"...; attrs: {href, role, "data-key", disabled...}; box: the element's
    // place on the page, {left, top, right, bottom}.
    constructor(tag, { parent = null, attrs = {}, box = { left: 0, top: 0, right: 40, bottom: 40 },
                       capture = true } = {}) {
        super();
        Object.assign(this, { tag, parent, attrs, box, captured: [] });
        this.disabled = Boolean(attrs.disabled);
        this.classes = new Set();
        this.blurred = false;
        this.classList = {
            add: (name) => this.classes.add(name),
            remove: (name) => this.classes.delete(name),
            contains: (name) => this.classes.has(name),
        };
        // Some browsers have no pointer capture.
        if (!capture) {
            this.setPointerCapture = undefined;
        }
    }

    setPointerCapture(pointerId) {
        this.captured.push(pointerId);
    }

    getBoundingClientRect() {
        return { ...this.box };
    }

    setAttribute(name, value) {
        this.attrs[name] = String(value);
    }

    blur() {
        this.blurred = true;
    }

    // The selectors the page's modules use: "tag", "tag[attr]", "[attr=value]", in a list.
    matches(selectors) {
        return selectors.split(",").map((s) => s.trim()).some((selector) => {
            const parts = /^([a-z]*)(?:\[([a-z-]+)(?:=([a-z]+))?\])?$/.exec(selector);
            if (parts === null || selector === "") {
                return false;
            }
            const [, tag, attr, value] = parts;
            return (tag === "" || tag === this.tag) && (attr === undefined ||
                (value === undefined ? attr in this.attrs : this.attrs[attr] === value));
        });
    }

    closest(selectors) {
        for (let e = this; e !== null; e = e.parent) {
            if (e.matches(selectors)) {
                return e;
            }
        }
        return null;
    }

    contains(other) {
        for (let e = other; e !== null; e = e.parent) {
            if (e === this) {
                return true;
            }
        }
        return false;
    }
}

// A document whose elementFromPoint finds the last element laid out whose box holds the point.
export class Document extends Listeners {
    constructor(elements = []) {
        super();
        this.elements = elements;
    }

    elementFromPoint(x, y) {
        const at = this.elements.filter(({ box }) => x >= box.left && x < box.right &&
                                                     y >= box.top && y < box.bottom);
        return at.length === 0 ? null : at[at.length - 1];
    }
}

// A window's timers that run only when told, and its tab's storage (refusing every use when
// refused is set).
export class Window {
    constructor({ storage = new Map(), refused = false } = {}) {
        this.timers = new Map();
        this.delays = [];
        this.next = 1;
        const refuse = () => {
            if (refused) {
                throw new Error("SecurityError: storage refused");
            }
        };
        this.sessionStorage = {
            getItem: (key) => (refuse(), storage.has(key) ? storage.get(key) : null),
            setItem: (key, value) => (refuse(), storage.set(key, String(value))),
        };
    }

    setTimeout(run, ms) {
        this.delays.push(ms);
        this.timers.set(this.next, run);
        return this.next++;
    }

    clearTimeout(handle) {
        this.timers.delete(handle);
    }

    // Runs the timers due (all of them).
    elapse() {
        const due = [...this.timers.values()];
        this.timers.clear();
        due.forEach((run) => run());
    }
}

globalThis.Element = Element;
