#include "base/entropy.hpp"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvane {

Status fill_random(std::span<uint8_t> buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        size_t chunk = std::min<size_t>(256, buffer.size() - done);
        if (getentropy(buffer.data() + done, chunk) != 0) {
            int code = errno;
            return Error{std::string(std::strerror(code)) + " (os error " + std::to_string(code) +
                         ")"};
        }
        done += chunk;
    }
    return {};
}

}  // namespace orvane
