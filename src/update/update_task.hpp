#pragma once

#include "host/app.hpp"

namespace orvane::update {

// Once per launch: check for a newer release and, when one is offered, download, verify and
// install it and relaunch. Ends silently on every failure.
void update_task(host::ShellHandle app);

}  // namespace orvane::update
