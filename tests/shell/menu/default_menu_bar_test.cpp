/*
 * Tests build_default_menu_bar, which turns the package fields and the desktop's running name into
 * a bar of six submenus, drawing ids from a counter the caller owns. The tests fix each submenu's
 * items, actions and accelerators, and how the running name is trimmed and escaped for mnemonic
 * marks. They also fix the order in which ids are taken and which bundle fields reach the About
 * item. The last test checks that install_default_menu_bar uses the backend's running name.
 */
#include "shell/menu/default_menu_bar.hpp"

#include <gtest/gtest.h>

#include <set>

#include "support/headless_app.hpp"

namespace orvane::shell {
namespace {

using host::Accelerator;
using host::MenuAction;
using host::MenuNode;

// The package name and version, with both optional bundle fields left unset.
const DefaultMenuSource kSource{"Orvane", "2.6.0", std::nullopt, std::nullopt};

// Builds an expected accelerator whose second field is always true, with shift, alt and control as
// given.
std::optional<Accelerator> keys(std::string key, bool shift = false, bool alt = false,
                                bool control = false) {
    return Accelerator{std::move(key), true, shift, alt, control};
}

TEST(DefaultMenuBar, HoldsTheSubmenusAndItemsInOrder) {
    struct Item {
        MenuNode::Kind kind;
        std::string title;  // stored, with its mnemonic marks
        MenuAction action;
        std::optional<Accelerator> accelerator;
    };
    struct Submenu {
        std::string title;
        std::optional<std::string> fixed_id;
        std::vector<Item> items;
    };
    const auto separator = Item{MenuNode::Kind::Separator, "", MenuAction::Separator, {}};
    const auto item = MenuNode::Kind::Item;
    // Titles keep their mnemonic marks: & marks the next letter and shown_title drops it, so
    // C&lose Window shows as Close Window. Window and Help keep fixed ids instead of counter ids,
    // and Help has no items.
    const std::vector<Submenu> expected = {
        {"Orvane",
         {},
         {{item, "About Orvane", MenuAction::About, {}},
          separator,
          {MenuNode::Kind::Submenu, "Services", MenuAction::Services, {}},
          separator,
          {item, "Hide Orvane", MenuAction::Hide, keys("h")},
          {item, "Hide Others", MenuAction::HideOthers, keys("h", false, true)},
          separator,
          {item, "Quit Orvane", MenuAction::Quit, keys("q")}}},
        {"File", {}, {{item, "C&lose Window", MenuAction::CloseWindow, keys("w")}}},
        {"Edit",
         {},
         {{item, "Undo", MenuAction::Undo, keys("z")},
          {item, "Redo", MenuAction::Redo, keys("z", true)},
          separator,
          {item, "Cu&t", MenuAction::Cut, keys("x")},
          {item, "&Copy", MenuAction::Copy, keys("c")},
          {item, "&Paste", MenuAction::Paste, keys("v")},
          {item, "Select &All", MenuAction::SelectAll, keys("a")}}},
        {"View",
         {},
         {{item, "Toggle Full Screen", MenuAction::ToggleFullScreen,
           keys("f", false, false, true)}}},
        {"Window",
         "__brelo_window_menu__",
         {{item, "&Minimize", MenuAction::Minimize, keys("m")},
          {item, "Zoom", MenuAction::Zoom, {}},
          separator,
          {item, "C&lose Window", MenuAction::CloseWindow, keys("w")}}},
        {"Help", "__brelo_help_menu__", {}},
    };

    host::MenuIdCounter ids;
    auto bar = build_default_menu_bar(kSource, "Orvane", ids);
    ASSERT_EQ(bar.submenus.size(), expected.size());
    for (size_t s = 0; s < expected.size(); ++s) {
        const MenuNode& submenu = bar.submenus[s];
        SCOPED_TRACE(expected[s].title);
        EXPECT_EQ(submenu.kind, MenuNode::Kind::Submenu);
        EXPECT_EQ(submenu.title, expected[s].title);
        if (expected[s].fixed_id) {
            EXPECT_EQ(submenu.id, *expected[s].fixed_id);
        }
        EXPECT_TRUE(submenu.enabled);
        ASSERT_EQ(submenu.children.size(), expected[s].items.size());
        for (size_t i = 0; i < expected[s].items.size(); ++i) {
            const MenuNode& node = submenu.children[i];
            const Item& want = expected[s].items[i];
            SCOPED_TRACE(want.title);
            EXPECT_EQ(node.kind, want.kind);
            EXPECT_EQ(node.title, want.title);
            EXPECT_EQ(node.action, want.action);
            EXPECT_EQ(node.accelerator, want.accelerator);
            EXPECT_TRUE(node.enabled);
            EXPECT_TRUE(node.children.empty());
        }
    }
    EXPECT_EQ(host::shown_title(bar.submenus[1].children[0].title), "Close Window");
}

TEST(DefaultMenuBar, NamesTheRunningApplicationInAboutHideAndQuit) {
    struct Case {
        std::optional<std::string> running_name;
        std::string about, hide, quit, shown_about;
    };
    // The running name is trimmed of Unicode whitespace, including the non-ASCII spaces in these
    // cases. If nothing remains, the items read plain About, Hide and Quit. Each & is doubled so
    // it shows literally: R&D is stored as R&&D and shown as R&D.
    const Case cases[] = {
        {std::nullopt, "About", "Hide", "Quit", "About"},
        {"", "About", "Hide", "Quit", "About"},
        {" \t\n", "About", "Hide", "Quit", "About"},
        {"\xC2\xA0\xE3\x80\x80", "About", "Hide", "Quit", "About"},  // no-break, ideographic
        {"  Orvane Beta ", "About Orvane Beta", "Hide Orvane Beta", "Quit Orvane Beta",
         "About Orvane Beta"},
        {"R&D", "About R&&D", "Hide R&&D", "Quit R&&D", "About R&D"},
        {"A&&B", "About A&&&&B", "Hide A&&&&B", "Quit A&&&&B", "About A&&B"},
        {"\xC2\xA0Tool\xE2\x80\x83", "About Tool", "Hide Tool", "Quit Tool", "About Tool"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.running_name.value_or("(none)"));
        host::MenuIdCounter ids;
        auto bar = build_default_menu_bar(kSource, c.running_name, ids);
        // Indexes 0, 4 and 7 of the application submenu are About, Hide and Quit.
        const auto& items = bar.submenus[0].children;
        EXPECT_EQ(bar.submenus[0].title, "Orvane");  // the package name, whatever the desktop says
        EXPECT_EQ(items[0].title, c.about);
        EXPECT_EQ(items[4].title, c.hide);
        EXPECT_EQ(items[7].title, c.quit);
        EXPECT_EQ(host::shown_title(items[0].title), c.shown_about);
    }
}

// Lists the counter-drawn ids in the order the builder draws them. The Window and Help submenus
// are left out because their ids are fixed, and the bar itself comes last.
std::vector<std::string> ids_in_creation_order(const host::MenuBar& bar) {
    // Window items, then the application, File, Edit and View submenus each after its items.
    std::vector<std::string> out;
    for (const auto& item : bar.submenus[4].children)
        out.push_back(item.id);
    for (size_t s = 0; s < 4; ++s) {
        for (const auto& item : bar.submenus[s].children)
            out.push_back(item.id);
        out.push_back(bar.submenus[s].id);
    }
    out.push_back(bar.id);
    return out;
}

TEST(DefaultMenuBar, TakesFreshIdsInCreationOrderFromTheCallersCounter) {
    // Starting at 40, one bar takes 26 ids, 40 through 65. They are 4 Window items, 9 for the
    // application submenu with its own id, 2 for File, 8 for Edit, 2 for View and 1 for the bar.
    host::MenuIdCounter ids(40);
    auto first = build_default_menu_bar(kSource, "Orvane", ids);
    std::vector<std::string> expected;
    for (int id = 40; id < 66; ++id)
        expected.push_back(std::to_string(id));
    EXPECT_EQ(ids_in_creation_order(first), expected);
    EXPECT_EQ(first.submenus[4].id, "__brelo_window_menu__");
    EXPECT_EQ(first.submenus[5].id, "__brelo_help_menu__");

    // The counter goes on: a second menu never reuses an id of the first.
    auto second = build_default_menu_bar(kSource, "Orvane", ids);
    // The second bar starts at 66 and uses 66 through 91, so the next fresh id is 92.
    EXPECT_EQ(ids_in_creation_order(second).front(), "66");
    EXPECT_EQ(ids.fresh(), "92");
}

TEST(DefaultMenuBar, AboutCarriesThePackageAndTheBundleFieldsThatAreSet) {
    host::MenuIdCounter ids;
    auto plain = build_default_menu_bar(kSource, "Orvane", ids).submenus[0].children[0].about;
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "Orvane");
    EXPECT_EQ(plain->version, "2.6.0");
    // With no bundle fields set, every optional About field stays empty.
    for (const auto* absent :
         {&plain->short_version, &plain->authors, &plain->comments, &plain->copyright,
          &plain->license, &plain->website, &plain->website_label, &plain->credits}) {
        EXPECT_FALSE(*absent);
    }

    DefaultMenuSource bundled = kSource;
    bundled.copyright = "© 2025 Orvane";
    bundled.publisher = "Orvane Ltd";
    auto about = build_default_menu_bar(bundled, "Orvane", ids).submenus[0].children[0].about;
    ASSERT_TRUE(about);
    EXPECT_EQ(about->copyright, "© 2025 Orvane");
    EXPECT_EQ(about->authors, "Orvane Ltd");
}

TEST(DefaultMenuBar, InstallsWithTheBackendsRunningName) {
    testing::HeadlessApp h;
    // The backend's name goes through the same trimming and & doubling as a name passed directly
    // to the builder.
    h.backend->application_name = " R&D ";
    host::MenuIdCounter ids;
    ASSERT_TRUE(install_default_menu_bar(*h.app, kSource, ids));
    ASSERT_TRUE(h.backend->menu_bar());
    EXPECT_EQ(h.backend->menu_bar()->submenus[0].children[7].title, "Quit R&&D");
}

}  // namespace
}  // namespace orvane::shell
