// Feeds arbitrary text to the reader of ipc handler messages.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/bridge/ipc_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const orvane::Url page = *orvane::parse_url("https://site.test/page");
    (void)orvane::shell::read_ipc_message(
        std::string_view(reinterpret_cast<const char*>(data), size), page);
    return 0;
}
