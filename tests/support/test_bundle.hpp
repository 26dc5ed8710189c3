#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orvane::testing {

// Lays out an application bundle: <bundle>/Contents/MacOS/<executable> (a shell script with
// the given body), Contents/Info.plist naming it, and Contents/Resources/version.txt.
void make_bundle(const std::filesystem::path& bundle, const std::string& executable,
                 const std::string& version, const std::string& script_body = "exit 0\n");

// An Info.plist (XML) whose CFBundleExecutable is `executable`.
std::string info_plist(const std::string& executable);

// Every entry below a folder, as relative path to a description of its kind, mode and content
// (or link target), so that two trees compare byte for byte.
std::map<std::string, std::string> snapshot_tree(const std::filesystem::path& root);

// The names in a folder that begin with a prefix.
std::vector<std::string> names_with_prefix(const std::filesystem::path& folder,
                                           const std::string& prefix);

}  // namespace orvane::testing
