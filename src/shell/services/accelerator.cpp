/*
 * Parses key-combination text into a host::Accelerator. parse_accelerator splits the text at each
 * "+", reads every part but the last as a modifier through kModifiers, and reads the last as the
 * main key through key_named. key_named tries a single character, then the Key and Digit forms,
 * function keys and the kNamedKeys table, in that order. All name matching ignores ASCII case.
 */
#include "shell/services/accelerator.hpp"

#include <array>
#include <optional>
#include <string>

#include "base/ascii.hpp"

namespace orvane::shell {

namespace {

enum class Modifier { Command, Control, Alt, Shift };

struct ModifierName {
    std::string_view name;
    Modifier modifier;
};

// The lookup scans this table in order and returns the first name that matches.
constexpr std::array<ModifierName, 13> kModifiers{{
    {"CmdOrCtrl", Modifier::Command},
    {"CommandOrControl", Modifier::Command},
    {"CmdOrControl", Modifier::Command},
    {"CommandOrCtrl", Modifier::Command},
    {"Cmd", Modifier::Command},
    {"Command", Modifier::Command},
    {"Super", Modifier::Command},
    {"Meta", Modifier::Command},
    {"Ctrl", Modifier::Control},
    {"Control", Modifier::Control},
    {"Alt", Modifier::Alt},
    {"Option", Modifier::Alt},
    {"Shift", Modifier::Shift},
}};

std::optional<Modifier> modifier_named(std::string_view part) {
    for (const auto& m : kModifiers) {
        if (equals_ignoring_ascii_case(m.name, part)) return m.modifier;
    }
    return std::nullopt;
}

struct KeyName {
    std::string_view name, keysym;
};

constexpr std::array<KeyName, 22> kNamedKeys{{
    {"Space", "space"},
    {"Tab", "Tab"},
    {"Enter", "Return"},
    {"Return", "Return"},
    {"Escape", "Escape"},
    {"Esc", "Escape"},
    {"Backspace", "BackSpace"},
    {"Delete", "Delete"},
    {"Insert", "Insert"},
    {"Home", "Home"},
    {"End", "End"},
    {"PageUp", "Page_Up"},
    {"PageDown", "Page_Down"},
    {"Up", "Up"},
    {"Down", "Down"},
    {"Left", "Left"},
    {"Right", "Right"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"Plus", "+"},
}};

// A bare "+" cannot be a key because it splits the parts; "Plus" names it instead.
constexpr std::string_view kPunctuation = "`-=[]\\;',./";

bool letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "F1" to "F24".
bool function_key(std::string_view part) {
    // Only two or three characters can spell "F1" to "F24", and the first must be f or F.
    if (part.size() < 2 || part.size() > 3 || ascii_lower(part[0]) != 'f') return false;
    int n = 0;
    for (char c : part.substr(1)) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    // Leading zeros are refused: "F07" and "F0" fail on part[1], and "F25" fails the range.
    return part[1] != '0' && n >= 1 && n <= 24;
}

std::optional<std::string> key_named(std::string_view part) {
    // A single character must be a letter, digit or listed punctuation and is stored lower-cased,
    // so "K" gives "k".
    if (part.size() == 1) {
        if (letter_or_digit(part[0]) || kPunctuation.find(part[0]) != std::string_view::npos)
            return std::string(1, ascii_lower(part[0]));
        return std::nullopt;
    }
    // "KeyK" and "Digit5", as the browser names the physical keys.
    for (std::string_view prefix : {std::string_view("Key"), std::string_view("Digit")}) {
        // Exactly one character must follow the prefix, so "KeyAB" and a bare "Digit" fall through
        // to the later checks and fail.
        if (part.size() == prefix.size() + 1 &&
            equals_ignoring_ascii_case(part.substr(0, prefix.size()), prefix)) {
            char c = part.back();
            bool fits = prefix == "Key" ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                                        : (c >= '0' && c <= '9');
            if (fits) return std::string(1, ascii_lower(c));
        }
    }
    // The F is upper-cased and the digits are kept, so "f12" gives "F12".
    if (function_key(part)) return "F" + std::string(part.substr(1));
    for (const auto& key : kNamedKeys) {
        if (equals_ignoring_ascii_case(key.name, part)) return std::string(key.keysym);
    }
    return std::nullopt;
}

}  // namespace

Result<host::Accelerator> parse_accelerator(std::string_view text) {
    auto fail = [&](const std::string& why) {
        return Error{"couldn't parse `" + std::string(text) + "` as an accelerator: " + why};
    };
    host::Accelerator accelerator;
    std::string_view rest = text;
    for (;;) {
        size_t plus = rest.find('+');
        // Blanks around a part are trimmed before it is checked, so "Shift + Alt + K" reads as
        // Shift, Alt and K.
        std::string_view part = trim_blanks(rest.substr(0, plus));
        bool last = plus == std::string_view::npos;
        // An empty last part, as in "Ctrl+", means there is no main key; an empty inner part, as
        // in "+K" or "Ctrl++K", is reported as an empty part.
        if (part.empty()) return fail(last ? "it has no main key" : "it has an empty part");
        if (last) {
            auto key = key_named(part);
            if (!key) {
                // A modifier in last place, as in "Ctrl+Shift", gets the clearer message that the
                // main key is missing.
                if (modifier_named(part)) return fail("it has no main key");
                return fail("`" + std::string(part) + "` is not a key");
            }
            accelerator.key = std::move(*key);
            return accelerator;
        }
        auto modifier = modifier_named(part);
        // Every part before the last must be a modifier, so "K+Shift" fails with "`K` is not a
        // modifier".
        if (!modifier) return fail("`" + std::string(part) + "` is not a modifier");
        // Repeating a modifier only sets its flag again, so "Ctrl+Control+K" is accepted.
        switch (*modifier) {
            case Modifier::Command:
                accelerator.command = true;
                break;
            case Modifier::Control:
                accelerator.control = true;
                break;
            case Modifier::Alt:
                accelerator.alt = true;
                break;
            case Modifier::Shift:
                accelerator.shift = true;
                break;
        }
        // Drops the part and its "+", so the next pass reads the text after them.
        rest.remove_prefix(plus + 1);
    }
}

}  // namespace orvane::shell
