#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace orvane::shell {

// The parts of the process environment that place the user's configuration folder.
struct ConfigEnvironment {
    std::optional<std::string> xdg_config_home;  // $XDG_CONFIG_HOME
    std::optional<std::string> home;             // $HOME
    std::optional<std::string> account_home;     // the account's home folder (passwd)

    static ConfigEnvironment from_process();
};

// The application's configuration folder: $XDG_CONFIG_HOME/<identifier>, else
// $HOME/.config/<identifier>, else <account home>/.config/<identifier>. Fails when no home
// folder can be determined.
Result<std::filesystem::path> application_config_folder(const ConfigEnvironment& environment,
                                                        std::string_view identifier);

}  // namespace orvane::shell
