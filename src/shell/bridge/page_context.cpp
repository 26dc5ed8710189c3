#include "shell/bridge/page_context.hpp"

namespace orvane::shell {

bool is_local_page(const Url& page, const Url& content_address) {
    if (page.scheme == "brelo" && page.host == "localhost") return true;
    // The application registers no custom schemes of its own; "brelo" and "ipc" do not count.
    // Both addresses come from the reader, so their serialised hosts compare exactly.
    return page.same_origin(content_address);
}

}  // namespace orvane::shell
