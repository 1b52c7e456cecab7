/*
 * Writes append to one shared Descriptor, whose fields decide how much each call takes or whether
 * it fails.
 */
#include "fake_fd_io.hpp"

#include "native/fd_io.hpp"

#include <algorithm>

namespace fakefd {

Descriptor& descriptor() {
    static Descriptor theOne;
    return theOne;
}

} // namespace fakefd

namespace fdio {

void prepare(int) {}

Result readSome(int, char*, std::size_t) {
    return {};
}

Result writeSome(int, const char* data, std::size_t size) {
    fakefd::Descriptor& to = fakefd::descriptor();
    ++to.calls;
    // This check also keeps the unsigned subtraction below from wrapping.
    if (to.written.size() >= to.room) {
        return {-1, to.failure};
    }
    // With perCall 4, room 10 and 8 already written, 7 characters offered give 2 taken.
    const std::size_t taken = std::min({size, to.perCall, to.room - to.written.size()});
    to.written.append(data, taken);
    return {static_cast<std::ptrdiff_t>(taken), 0};
}

} // namespace fdio
