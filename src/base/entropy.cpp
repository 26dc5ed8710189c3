/*
 * Fills a buffer with random bytes by calling getentropy on consecutive pieces of at most 256
 * bytes, stopping at the first failure with its errno text.
 */
#include "base/entropy.hpp"

#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "base/os_error.hpp"

namespace orvane {

Status fill_random(std::span<uint8_t> buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        size_t chunk = std::min<size_t>(256, buffer.size() - done);
        if (getentropy(buffer.data() + done, chunk) != 0) {
            return Error{os_error_text(errno)};
        }
        done += chunk;
    }
    return {};
}

}  // namespace orvane
