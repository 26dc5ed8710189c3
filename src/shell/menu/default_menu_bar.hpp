#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"
#include "host/app.hpp"
#include "host/menu.hpp"

namespace orvane::shell {

inline constexpr const char* kWindowMenuId = "__brelo_window_menu__";
inline constexpr const char* kHelpMenuId = "__brelo_help_menu__";

// What the menu bar shows about the program: the package's name and version, and the bundle
// section's copyright and publisher where the configuration sets them.
struct DefaultMenuSource {
    std::string package_name;
    std::string package_version;
    std::optional<std::string> copyright;
    std::optional<std::string> publisher;
};

// The standard menu bar of a one-window application. `running_name` is the name the desktop
// shows for the running application; the About, Hide and Quit titles carry it.
host::MenuBar build_default_menu_bar(const DefaultMenuSource& source,
                                     const std::optional<std::string>& running_name,
                                     host::MenuIdCounter& ids);

// Builds the menu bar with the backend's running-application name and installs it as the
// application's menu.
Status install_default_menu_bar(host::App& app, const DefaultMenuSource& source,
                                host::MenuIdCounter& ids);

}  // namespace orvane::shell
