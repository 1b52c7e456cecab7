// A drawing done at most once a frame, however many changes come before it. Held, it waits
// until let go: a kept game's replay passes through states nobody sees, and drawing each
// would lay the page out again and again.
//
// request(run): runs run before the next frame (requestAnimationFrame by default).
export function frameDraw(draw, { request = (run) => requestAnimationFrame(run) } = {}) {
    let pending = false;
    let held = false;
    function soon() {
        if (pending || held) {
            return;
        }
        pending = true;
        request(() => {
            pending = false;
            if (!held) {
                draw();
            }
        });
    }
    return {
        soon,
        // Let go, it draws what changed meanwhile.
        hold(on) {
            if (held !== Boolean(on)) {
                held = Boolean(on);
                soon();
            }
        },
    };
}
