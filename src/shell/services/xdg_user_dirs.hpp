#pragma once

#include <map>
#include <string>
#include <string_view>

namespace orvane::shell {

// The assignments of a user-dirs.dirs file (XDG_DESKTOP_DIR="$HOME/Desktop" and so on), with
// "$HOME" replaced by `home`. A value must be double-quoted and either absolute or start with
// "$HOME"; other lines are ignored; a later assignment of a name wins, as when a shell reads it.
std::map<std::string, std::string, std::less<>> parse_user_dirs(std::string_view text,
                                                                std::string_view home);

}  // namespace orvane::shell
