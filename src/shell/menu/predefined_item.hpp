#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "host/menu.hpp"

namespace orvane::shell {

// The names pages give the standard items, apart from About, which comes as an object.
inline constexpr std::array<std::string_view, 17> kPredefinedNames{
    "Separator", "Copy",        "Cut",      "Paste",      "SelectAll",      "Undo",
    "Redo",      "Minimize",    "Maximize", "Fullscreen", "Hide",           "HideOthers",
    "ShowAll",   "CloseWindow", "Quit",     "Services",   "BringAllToFront"};

// The system action of a standard item, by its name's index in kPredefinedNames.
host::MenuAction predefined_action(size_t name_index);

// What a standard item shows unless the page gives a text: the title (with mnemonic marks) and
// key equivalent it has in the default menu bar, so that the two kinds of item look alike.
struct PredefinedLook {
    std::string title;
    std::optional<host::Accelerator> accelerator;
};
PredefinedLook predefined_look(host::MenuAction action,
                               const std::optional<host::AboutMetadata>& about);

}  // namespace orvane::shell
