#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace orvane::update {

// The text under "CFBundleExecutable" in the top dictionary of an Info.plist (XML or binary);
// none when the file does not read as a property list or has no such text.
std::optional<std::string> bundle_executable_name(const std::filesystem::path& info_plist);

// A freshly unpacked bundle is one the program can start from: it holds
// Contents/Info.plist, a regular file, whose CFBundleExecutable names a regular, executable
// file right inside Contents/MacOS. The error says what is missing.
Status check_new_bundle(const std::filesystem::path& bundle);

}  // namespace orvane::update
