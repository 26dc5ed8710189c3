/*
 * Tests gtk_accelerator, which writes a stored key combination in GTK's accelerator syntax with
 * Command as Primary, and gtk_menu_label, which turns a stored label with & mnemonic marks into a
 * GTK label.
 */
#include "host/gtk/menu_model.hpp"

#include <gtest/gtest.h>

namespace orvane::host::gtk {
namespace {

// Modifiers follow the order command, shift, alt, control, as in the cases below.
Accelerator keys(std::string key, bool command, bool shift = false, bool alt = false,
                 bool control = false) {
    return Accelerator{std::move(key), command, shift, alt, control};
}

TEST(GtkAccelerator, MapsCommandToCtrlAndKeepsCombinationsApart) {
    struct Case {
        Accelerator accelerator;
        std::string expected;
    };
    // Keys GTK has no name for, and an empty key, give an empty string, which the loop then does
    // not parse.
    const Case cases[] = {
        {keys("q", true), "<Primary>q"},
        {keys("z", true, true), "<Primary><Shift>z"},
        {keys("h", true, false, true), "<Primary><Alt>h"},
        // Control-Command-F: Control becomes Super, or it would fold into Command's Ctrl.
        {keys("f", true, false, false, true), "<Primary><Super>f"},
        {keys("f", false, false, false, true), "<Control>f"},
        {keys(",", true), "<Primary>comma"},
        {keys("F11", false), "F11"},
        {keys("", true), ""},
        {keys("NoSuchKey", true), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accelerator.key);
        EXPECT_EQ(gtk_accelerator(c.accelerator), c.expected);
        // Each non-empty result must parse back in GTK to a real key, so a name GTK does not know
        // fails here.
        if (!c.expected.empty()) {
            guint key = 0;
            GdkModifierType mods{};
            gtk_accelerator_parse(c.expected.c_str(), &key, &mods);
            EXPECT_NE(key, 0u) << "GTK cannot parse " << c.expected;
        }
    }
}

TEST(GtkMenuLabel, DropsMnemonicMarksAndEscapesGtksOwn) {
    struct Case {
        const char* stored;
        const char* label;
    };
    // && becomes one literal ampersand, a lone & is dropped, and _ is doubled because GTK reads a
    // single one as its own mnemonic mark.
    const Case cases[] = {
        {"C&lose Window", "Close Window"},
        {"Tom && Jerry", "Tom & Jerry"},
        {"About snake_case", "About snake__case"},
        {"&", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(gtk_menu_label(c.stored), c.label);
    }
}

}  // namespace
}  // namespace orvane::host::gtk
