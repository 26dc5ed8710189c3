#pragma once

#include "host/app.hpp"

namespace orvane::update {

// Once per launch: check for a newer release and, when one is offered, download, verify and
// install it and relaunch. Ends silently on every failure. It blocks while it waits for the
// network, so it belongs on a thread of its own: `app->runtime().spawn_blocking(...)`.
void update_task(host::ShellHandle app);

}  // namespace orvane::update
