#include "shell/bridge/page_context.hpp"

namespace orvane::shell {

bool is_local_page(const Url& page, const Url& content_address) {
    if (page.scheme == "brelo" && page.host == "localhost") return true;
    // The application registers no custom schemes of its own; "brelo" and "ipc" do not count.
    return page.scheme == content_address.scheme && page.host == content_address.host &&
           page.effective_port() == content_address.effective_port();
}

}  // namespace orvane::shell
