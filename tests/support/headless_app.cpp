/*
 * Hands a new headless backend to the application core, keeping its address first, because the
 * unique_ptr is empty once moved.
 */
#include "support/headless_app.hpp"

namespace orvane::testing {

HeadlessApp::HeadlessApp(host::headless::HeadlessOptions options) {
    auto owned = std::make_unique<host::headless::HeadlessBackend>(std::move(options));
    backend = owned.get();
    app = host::App::create(std::move(owned));
}

}  // namespace orvane::testing
