/*
 * Checks that the accelerator parser turns text made of modifiers joined by plus signs, ending in
 * one key, into the expected Accelerator value. It also checks that each kind of bad text fails
 * with a message naming the input and the reason. Both tests walk a table of cases and trace each
 * input, so a failure shows which text caused it.
 */
#include "shell/services/accelerator.hpp"

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

using host::Accelerator;

TEST(Accelerator, ReadsModifiersThenOneKey) {
    struct Case {
        std::string text;
        Accelerator expected;  // key, command, shift, alt, control
    };
    // Names match without regard to case and spaces around plus signs are dropped. CmdOrCtrl and
    // Super both set command, Option sets alt, and Plus, KeyQ, Digit7, ArrowLeft and Esc become +,
    // q, 7, Left and Escape. A repeated Shift is accepted.
    const Case cases[] = {
        {"Shift + Alt + K", {"k", false, true, true, false}},
        {"CmdOrCtrl+S", {"s", true, false, false, false}},
        {"commandorcontrol+shift+z", {"z", true, true, false, false}},
        {"Super+Space", {"space", true, false, false, false}},
        {"Ctrl+Option+F12", {"F12", false, false, true, true}},
        {"Control+Plus", {"+", false, false, false, true}},
        {"Alt+KeyQ", {"q", false, false, true, false}},
        {"Shift+Digit7", {"7", false, true, false, false}},
        {"Cmd+,", {",", true, false, false, false}},
        {"Ctrl+ArrowLeft", {"Left", false, false, false, true}},
        {"Ctrl+return", {"Return", false, false, false, true}},
        {"Shift+pageup", {"Page_Up", false, true, false, false}},
        {"Esc", {"Escape", false, false, false, false}},
        {"Shift+Shift+a", {"a", false, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_accelerator(c.text);
        // ASSERT rather than EXPECT, so a failed parse ends the case before the next line
        // dereferences it.
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_EQ(*parsed, c.expected);
    }
}

TEST(Accelerator, NamesWhatItCouldNotRead) {
    struct Case {
        std::string text, why;
    };
    // A trailing plus counts as a missing main key, but Ctrl++ counts as an empty part. A modifier
    // named after the key is refused, and so are F0 and F25, which lie outside the function keys
    // the parser accepts.
    const Case cases[] = {
        {"", "it has no main key"},
        {"Shift+Alt", "it has no main key"},
        {"Ctrl+", "it has no main key"},
        {"Ctrl++", "it has an empty part"},
        {"K+Shift", "`K` is not a modifier"},
        {"Hyper+K", "`Hyper` is not a modifier"},
        {"Ctrl+F25", "`F25` is not a key"},
        {"Ctrl+F0", "`F0` is not a key"},
        {"Ctrl+KeyAB", "`KeyAB` is not a key"},
        {"Ctrl+\xC3\xA9", "`\xC3\xA9` is not a key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_accelerator(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message,
                  "couldn't parse `" + c.text + "` as an accelerator: " + c.why);
    }
}

}  // namespace
}  // namespace orvane::shell
