#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::update {

// A text quoted for the shell so that every character in it stands for itself.
std::string shell_quote(std::string_view text);

// The shell command that replaces `bundle` by `extracted` with administrator rights. The old
// bundle is first renamed to `aside` (beside it, so on the same file system) and only removed
// once the new one is in place; if that fails, it is put back.
std::string elevated_move_command(const std::filesystem::path& bundle,
                                  const std::filesystem::path& extracted,
                                  const std::filesystem::path& aside);

// Runs a shell command through pkexec (polkit), which asks for an administrator's password,
// and waits for it. True when it ran and succeeded; false when pkexec is missing, the user
// cancelled or the command failed.
bool run_with_pkexec(const std::string& command);

}  // namespace orvane::update
