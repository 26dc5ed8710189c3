#pragma once

#include <string_view>

#include "base/result.hpp"
#include "host/menu.hpp"

namespace orvane::shell {

// Reads a key combination: modifiers, then one main key, joined by "+" with blanks allowed
// around each part ("Shift + Alt + K"). Names are matched without regard to case.
//
// Modifiers: "CmdOrCtrl", "CommandOrControl", "CmdOrControl", "CommandOrCtrl", "Cmd",
// "Command", "Super" and "Meta" give the command modifier, which Linux shows and binds as Ctrl;
// "Ctrl" and "Control" the control modifier; "Alt" and "Option" alt; "Shift" shift.
//
// Main keys: a letter or digit (also as "KeyA" or "Digit1"), one of the characters
// ` - = [ ] \ ; ' , . /, "Plus" for "+", and the named keys "Space", "Tab", "Enter" ("Return"),
// "Escape" ("Esc"), "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
// "Up", "Down", "Left", "Right" (also with the prefix "Arrow") and "F1" to "F24". The key is
// stored as its lower-case character, or for a named key as its X keysym name ("space",
// "Return", "BackSpace", "Page_Up", "F12"), the names the desktop's toolkits bind.
Result<host::Accelerator> parse_accelerator(std::string_view text);

}  // namespace orvane::shell
