#pragma once

#include "base/url.hpp"

namespace orvane::shell {

// Whether a page is one of the application's own: the host's own scheme address, or any page
// of the configured content address's origin. Every other page is remote.
bool is_local_page(const Url& page, const Url& content_address);

}  // namespace orvane::shell
