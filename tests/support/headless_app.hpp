#pragma once

#include <memory>

#include "host/app.hpp"
#include "host/headless/headless_backend.hpp"

namespace orvane::testing {

// An application core over the headless backend, kept together with the backend so that tests
// can drive it.
struct HeadlessApp {
    explicit HeadlessApp(host::headless::HeadlessOptions options = {});

    host::ShellHandle app;
    host::headless::HeadlessBackend* backend;  // owned by app
};

}  // namespace orvane::testing
