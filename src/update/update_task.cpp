#include "update/update_task.hpp"

namespace orvane::update {

void update_task(host::ShellHandle) {}

}  // namespace orvane::update
