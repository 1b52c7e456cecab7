// The page-turn scheduler: a promise that settles after the page has had a turn (input,
// timers, drawing). A message to itself, which, unlike a timer, browsers never delay.
export function createPageTurn() {
    const turns = [];
    const channel = new MessageChannel();
    channel.port1.onmessage = () => turns.shift()();
    return () => new Promise((resolve) => {
        turns.push(resolve);
        channel.port2.postMessage(null);
    });
}
