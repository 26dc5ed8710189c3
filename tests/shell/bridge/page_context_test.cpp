/*
 * A single table-driven test of is_local_page: each case parses a content address and a page URL
 * and compares the result with the expected flag.
 */
#include "shell/bridge/page_context.hpp"

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

// A page is local when the reader gives it the content address's scheme, host and port; no
// host that merely starts like the content address's is.
TEST(PageContext, LocalPagesAreThoseOfTheContentAddressesOrigin) {
    struct Case {
        const char* content_address;
        const char* page;
        bool local;
    };
    const Case cases[] = {
        {"https://127.0.0.1/", "https://127.0.0.1/any/page?q#f", true},
        {"https://127.0.0.1/", "https://127.0.0.1:443", true},
        {"https://127.0.0.1/", "https://127.1", true},
        {"https://127.0.0.1/", "https://127.0.0.1.attacker.test/other", false},
        {"https://127.0.0.1/", "https://127.0.0.1:8443/", false},
        {"https://127.0.0.1/", "http://127.0.0.1/", false},
        {"https://127.0.0.1:8443/", "https://127.0.0.1:8443/x", true},
        {"https://127.0.0.1:8443/", "https://127.0.0.1.attacker.test:8443/", false},
        {"https://127.0.0.1:8443/", "https://127.0.0.1/", false},
        {"https://[::1]:8443/", "https://[::1]:8443/", true},
        {"https://[::1]:8443/", "https://[0:0:0:0:0:0:0:1]:8443/x", true},
        {"https://[::1]:8443/", "https://[::1]/", false},
        {"https://orvane.app/", "https://ORV%41NE.app/", true},
        {"https://orvane.app/", "https://orvane.app./", false},
        {"https://orvane.app/", "https://orvane.app.evil/", false},
        {"https://orvane.app/", "brelo://localhost", true},
        {"https://orvane.app/", "brelo://localhost.evil", false},
        {"https://orvane.app/", "ipc://localhost", false},
        {"https://orvane.app/", "data:text/html,hi", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.content_address) + " vs " + c.page);
        auto content = parse_url(c.content_address);
        auto page = parse_url(c.page);
        // Both addresses must parse; if either fails, the case stops here.
        ASSERT_TRUE(content.ok() && page.ok());
        EXPECT_EQ(is_local_page(*page, *content), c.local);
    }
}

}  // namespace
}  // namespace orvane::shell
