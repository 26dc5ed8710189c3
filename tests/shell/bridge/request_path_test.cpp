/*
 * Checks request_path against a table of URIs: it keeps what follows the host, drops the leading
 * slash, query and fragment, resolves dot segments, percent-encodes spaces and braces, and returns
 * an empty string when there is no host part.
 */
#include "shell/bridge/request_path.hpp"

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

TEST(RequestPath, TakesThePathAfterTheHostWithoutItsSlashQueryOrFragment) {
    const std::pair<const char*, const char*> cases[] = {
        {"ipc://localhost/plugin%3Aa%7Cb", "plugin%3Aa%7Cb"},
        {"ipc://localhost/plugin:a|b", "plugin:a|b"},
        {"ipc://localhost/a/b?x=1#f", "a/b"},
        {"ipc://localhost/a/../b/./c", "b/c"},
        {"ipc://localhost/a b{c}", "a%20b%7Bc%7D"},
        {"brelo://localhost/index.html", "index.html"},
        {"ipc://localhost", ""},
        {"ipc://localhost/", ""},
        {"", ""},
        {"ipc:", ""},
        {"ipc:plugin", ""},
        {"/x", ""},
    };
    for (const auto& [uri, path] : cases)
        EXPECT_EQ(request_path(uri), path) << uri;
}

}  // namespace
}  // namespace orvane::shell
