#pragma once

#include <string>
#include <string_view>

namespace orvane::shell {

namespace embedded {
// The page script as it is in the source tree, with its Windows switch still a token.
extern const std::string_view notification_js;
}  // namespace embedded

// The page script as pages get it: the Windows switch set to false.
std::string render_notification_script();

}  // namespace orvane::shell
