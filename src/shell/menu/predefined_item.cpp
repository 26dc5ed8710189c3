/*
 * Maps the standard item names to system actions and gives each action the title and key
 * equivalent the default menu bar uses. predefined_action indexes a table kept in the same order
 * as kPredefinedNames, and predefined_look switches on the action, so an item a page names and the
 * same item built by the default menu bar show the same text and keys.
 */
#include "shell/menu/predefined_item.hpp"

namespace orvane::shell {

namespace {

using host::Accelerator;
using host::MenuAction;

// One action per name, in the order of kPredefinedNames: index 8, "Maximize", gives Zoom and index
// 9, "Fullscreen", gives ToggleFullScreen. The size comes from the names array, so a name added
// there without an action here leaves a value-initialized entry rather than a compile error; keep
// the two lists in step.
constexpr std::array<MenuAction, kPredefinedNames.size()> kActions{MenuAction::Separator,
                                                                   MenuAction::Copy,
                                                                   MenuAction::Cut,
                                                                   MenuAction::Paste,
                                                                   MenuAction::SelectAll,
                                                                   MenuAction::Undo,
                                                                   MenuAction::Redo,
                                                                   MenuAction::Minimize,
                                                                   MenuAction::Zoom,
                                                                   MenuAction::ToggleFullScreen,
                                                                   MenuAction::Hide,
                                                                   MenuAction::HideOthers,
                                                                   MenuAction::ShowAll,
                                                                   MenuAction::CloseWindow,
                                                                   MenuAction::Quit,
                                                                   MenuAction::Services,
                                                                   MenuAction::BringAllToFront};

// Command and a lower-case key, plus the further modifiers.
Accelerator keys(std::string key, bool shift = false, bool alt = false, bool control = false) {
    // The command flag is set for every key made here; keys("z", true), the Redo key, is command
    // with shift and Z.
    return Accelerator{std::move(key), true, shift, alt, control};
}

}  // namespace

MenuAction predefined_action(size_t name_index) {
    // at() throws std::out_of_range for an index past the table, so only indexes into
    // kPredefinedNames may be passed.
    return kActions.at(name_index);
}

PredefinedLook predefined_look(MenuAction action, const std::optional<host::AboutMetadata>& about) {
    switch (action) {
        case MenuAction::About: {
            std::string title = "About";
            // The name is added only when About metadata is present and names a non-empty
            // application; otherwise the title stays "About".
            if (about && about->name && !about->name->empty()) {
                title += ' ';
                for (char c : *about->name) {
                    // For a name "R&D" the title becomes "About R&&D", which the menu shows as
                    // "About R&D".
                    if (c == '&') title += '&';  // shown as written, not as a mnemonic mark
                    title += c;
                }
            }
            return {title, std::nullopt};
        }
        case MenuAction::Services:
            return {"Services", std::nullopt};
        case MenuAction::Hide:
            return {"Hide", keys("h")};
        case MenuAction::HideOthers:
            return {"Hide Others", keys("h", false, true)};
        case MenuAction::ShowAll:
            return {"Show All", std::nullopt};
        case MenuAction::Quit:
            return {"Quit", keys("q")};
        case MenuAction::CloseWindow:
            // An "&" marks the next letter as the mnemonic, here "l"; titles without one get no
            // mnemonic.
            return {"C&lose Window", keys("w")};
        case MenuAction::Undo:
            return {"Undo", keys("z")};
        case MenuAction::Redo:
            return {"Redo", keys("z", true)};
        case MenuAction::Cut:
            return {"Cu&t", keys("x")};
        case MenuAction::Copy:
            return {"&Copy", keys("c")};
        case MenuAction::Paste:
            return {"&Paste", keys("v")};
        case MenuAction::SelectAll:
            return {"Select &All", keys("a")};
        case MenuAction::ToggleFullScreen:
            // Full screen takes command together with control, not shift or alt.
            return {"Toggle Full Screen", keys("f", false, false, true)};
        case MenuAction::Minimize:
            return {"&Minimize", keys("m")};
        case MenuAction::Zoom:
            return {"Zoom", std::nullopt};
        case MenuAction::BringAllToFront:
            return {"Bring All to Front", std::nullopt};
        // Separators and custom items have no standard look, so they fall through to the empty
        // title and no key below.
        case MenuAction::Separator:
        case MenuAction::Custom:
            break;
    }
    return {"", std::nullopt};
}

}  // namespace orvane::shell
