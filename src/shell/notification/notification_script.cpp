/*
 * Produces the page script by copying the embedded source and setting its Windows switch to false.
 */
#include "shell/notification/notification_script.hpp"

namespace orvane::shell {

std::string render_notification_script() {
    static constexpr std::string_view token = "__TEMPLATE_windows__";
    std::string script(embedded::notification_js);
    // Only the first occurrence is replaced; without the token the script is returned unchanged.
    if (auto at = script.find(token); at != std::string::npos) {
        script.replace(at, token.size(), "false");
    }
    return script;
}

}  // namespace orvane::shell
