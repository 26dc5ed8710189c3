#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::update {

// The text under "CFBundleExecutable" in the top dictionary of an Info.plist (XML or binary);
// none when the file does not read as a property list or has no such text.
std::optional<std::string> bundle_executable_name(const std::filesystem::path& info_plist);
// The same for the bytes of an Info.plist.
std::optional<std::string> executable_name_in(std::string_view info_plist);

// Whether a CFBundleExecutable names a file right inside Contents/MacOS: not empty, "." or
// "..", with no slash and no NUL.
bool is_file_name(std::string_view name);

}  // namespace orvane::update
