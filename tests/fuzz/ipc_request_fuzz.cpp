// Feeds arbitrary headers and bodies to the reader of ipc scheme requests.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/bridge/ipc_request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Layout: lines "name: value" until an empty line, then the body. The first line is the path.
    std::string input(reinterpret_cast<const char*>(data), size);
    orvane::host::SchemeRequest request{"POST", "", {}, nullptr};
    size_t pos = 0;
    bool first = true;
    while (pos < input.size()) {
        size_t end = input.find('\n', pos);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(pos, end - pos);
        pos = end + 1;
        if (first) {
            request.uri = "ipc://localhost/" + line;
            first = false;
            continue;
        }
        if (line.empty()) break;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        request.headers.add(line.substr(0, colon), line.substr(colon + 1));
    }
    std::string body = pos < input.size() ? input.substr(pos) : std::string();
    (void)orvane::shell::answer_without_call(request);
    if (auto head = orvane::shell::read_ipc_request_head(request))
        (void)orvane::shell::read_ipc_body(*head, std::move(body));
    return 0;
}
