#include "arena/arena.hpp"
#include "console/console.hpp"
#include "web/web_streams.hpp"

#include <emscripten.h>
#include <istream>
#include <memory>
#include <ostream>

namespace {

// Everything one game needs, on the heap: the page starts a new game after each end.
struct Session {
    WebInputBuffer keyboard;
    WebOutputBuffer screen;
    std::istream input{&keyboard};
    std::ostream output{&screen};
    Console console{input, output};
    Arena arena{console};
};

} // namespace

// Plays one whole game in the page's terminal; the result is the game's exit status
// (0 after Exit, 1 at end of input). The page calls it again for a new game.
extern "C" EMSCRIPTEN_KEEPALIVE int arenaPlay() {
    const auto session = std::make_unique<Session>();
    return session->arena.mainLoop();
}
