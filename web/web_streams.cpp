#include "web/web_streams.hpp"

#include <emscripten.h>

namespace {

// Waits for the page's next typed bytes and copies them into the buffer; 0 at end of input.
EM_ASYNC_JS(int, awaitTypedBytes, (char* buffer, int capacity), {
    const bytes = await Module.arenaReadInput(capacity);
    HEAPU8.set(bytes, buffer);
    return bytes.length;
});

// The page's next typed bytes when it has them at hand (a replay of kept lines), copied into
// the buffer without suspending the game; -1 when the game is to wait for them.
// clang-format off
EM_JS(int, takeReadyBytes, (char* buffer, int capacity), {
    const bytes = Module.arenaReadReady ? Module.arenaReadReady(capacity) : null;
    if (bytes === null) {
        return -1;
    }
    HEAPU8.set(bytes, buffer);
    return bytes.length;
});
// clang-format on

// A copy goes to the terminal: it parses later, when this memory may hold other text.
// True when the game is to wait (awaitScreen) before it writes more.
EM_JS(bool, showText, (const char* text, int size),
      { return !!Module.arenaWriteOutput(HEAPU8.slice(text, text + size)); });

// Suspends the game until the page has taken in what it was given.
EM_ASYNC_JS(void, awaitScreen, (), { await Module.arenaAwaitOutput(); });

} // namespace

WebInputBuffer::int_type WebInputBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (ended) {
        return traits_type::eof();
    }
    const int capacity = static_cast<int>(block.size());
    int got = takeReadyBytes(block.data(), capacity);
    if (got < 0) {
        got = awaitTypedBytes(block.data(), capacity);
    }
    if (got <= 0) {
        ended = true;
        return traits_type::eof();
    }
    setg(block.data(), block.data(), block.data() + got);
    return traits_type::to_int_type(*gptr());
}

WebOutputBuffer::int_type WebOutputBuffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        pending.push_back(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
}

std::streamsize WebOutputBuffer::xsputn(const char* text, std::streamsize count) {
    if (count > 0) {
        pending.append(text, static_cast<std::size_t>(count));
    }
    return count;
}

int WebOutputBuffer::sync() {
    if (!pending.empty()) {
        const bool behind = showText(pending.data(), static_cast<int>(pending.size()));
        pending.clear();
        if (behind) {
            awaitScreen();
        }
    }
    return 0;
}
