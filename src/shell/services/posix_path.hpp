#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Path texts by the POSIX rules: "/" separates, a leading "/" makes a path absolute, repeated
// separators count as one. Nothing here touches the file system.
namespace orvane::shell::posix_path {

bool is_absolute(std::string_view path);
// Drops "." and empty segments and trailing separators, applies ".." (at the root it stays at
// the root; in a relative path a leading ".." is kept). An empty result is "." ("/" if absolute).
std::string normalize(std::string_view path);
// The parts joined with "/", normalised.
std::string join(const std::vector<std::string>& parts);
// From `base`, each part in turn: an absolute part starts afresh, a relative one is appended.
// Normalised.
std::string resolve(std::string_view base, const std::vector<std::string>& parts);
// The path without its last component: "." for a single relative component; none for "/" and
// the empty path.
std::optional<std::string> dirname(std::string_view path);
// The last component, after trailing separators; none when there is none or it is "." or "..".
std::optional<std::string> basename(std::string_view path);
// What follows the last dot of the last component; none without a dot, or when the only dot
// starts the name (".profile").
std::optional<std::string> extname(std::string_view path);

}  // namespace orvane::shell::posix_path
