#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace orvane::update {

// The executable that starts the installed bundle at `bundle`: the file that its
// Contents/Info.plist names under "CFBundleExecutable", in Contents/MacOS, whatever an update
// made it. A bundle missing because an update was cut off between its two moves is put back
// from its backup first.
Result<std::filesystem::path> launch_target(const std::filesystem::path& bundle);

}  // namespace orvane::update
