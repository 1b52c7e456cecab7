#include "arena/arena.hpp"
#include "console/console.hpp"
#include "web/page_events.hpp"
#include "web/web_streams.hpp"

#include <emscripten.h>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string_view>

namespace {

// The one place where the game's text reaches the page's JavaScript as text: each event, a
// JSON object in the game's memory (PageEvents), goes to Module.arenaEvent, when the page gives
// one, as a plain object.
EM_JS(void, sendEventText, (const char* text, int size), {
    if (Module.arenaEvent) {
        Module.arenaEventDecoder = Module.arenaEventDecoder || new TextDecoder();
        const json = Module.arenaEventDecoder.decode(HEAPU8.subarray(text, text + size));
        Module.arenaEvent(JSON.parse(json));
    }
});

void sendEvent(std::string_view text) {
    sendEventText(text.data(), static_cast<int>(text.size()));
}

// Everything one game needs, on the heap: the page starts a new game after each end.
struct Session {
    WebInputBuffer keyboard;
    WebOutputBuffer screen;
    PageEvents events{sendEvent};
    std::istream input{&keyboard};
    std::ostream output{&screen};
    Console console{input, output};
    Arena arena{console, &events};

    Session() { events.arenaSlots = arena.slots; }
};

// The game being played, for the page's questions to it while it waits for a read.
Session* playing = nullptr;

struct Playing {
    explicit Playing(Session& session) { playing = &session; }
    ~Playing() { playing = nullptr; }
    Playing(const Playing&) = delete;
    Playing& operator=(const Playing&) = delete;
};

} // namespace

// Plays one whole game in the page's terminal; the result is the game's exit status
// (0 after Exit, 1 at end of input). The page calls it again for a new game.
extern "C" EMSCRIPTEN_KEEPALIVE int arenaPlay() {
    const auto session = std::make_unique<Session>();
    const Playing now(*session);
    return session->arena.mainLoop();
}

// What the computer would answer to the question the game asked last, if the game told the
// page that it can answer it (the question event's `computer`); -1 if not. The page calls it
// while the game waits for that answer; the event `computerChoice` says why, just before.
extern "C" EMSCRIPTEN_KEEPALIVE int arenaComputerAnswer() {
    if (playing == nullptr) {
        return -1;
    }
    return playing->events.answerAsComputer();
}
