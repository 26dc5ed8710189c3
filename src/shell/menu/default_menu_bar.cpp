/*
 * Builds the default menu bar with application, File, Edit, View, Window and Help submenus of
 * standard items, and installs it through the app's backend. Standard items take their titles and
 * accelerators from predefined_look, and About, Hide and Quit get the trimmed running application
 * name appended. Every id comes from the caller's MenuIdCounter through Maker, so the order of
 * creation decides which id each node gets. Window and Help keep fixed ids instead.
 */
#include "shell/menu/default_menu_bar.hpp"

#include "shell/menu/predefined_item.hpp"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::shell {

namespace {

using host::Accelerator;
using host::MenuAction;
using host::MenuNode;

// White space beyond ASCII, UTF-8 encoded, so that a name padded with, say, a no-break space
// is trimmed like one padded with blanks.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool ascii_space(char c) {
    // The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The length of the white-space character that opens (or, with `at_end`, closes) s; 0 if none.
size_t space_at(std::string_view s, bool at_end) {
    // trim only calls this on a non-empty view, since front and back need a character. An ASCII
    // space counts as one byte, and a wide space is matched as a whole sequence at that end.
    if (ascii_space(at_end ? s.back() : s.front())) return 1;
    auto found = [&](std::string_view space) {
        return at_end ? s.ends_with(space) : s.starts_with(space);
    };
    for (auto space : kWideSpaces) {
        if (found(space)) return space.size();
    }
    return 0;
}

std::string_view trim(std::string_view s) {
    // Space is removed one character at a time, so a run that mixes blanks and wide spaces goes
    // entirely.
    while (!s.empty()) {
        size_t n = space_at(s, false);
        if (n == 0) break;
        s.remove_prefix(n);
    }
    while (!s.empty()) {
        size_t n = space_at(s, true);
        if (n == 0) break;
        s.remove_suffix(n);
    }
    return s;
}

// "About", "Hide", "Quit" with the running name; every "&" doubled so it is shown as written.
std::string with_name(std::string_view word, const std::optional<std::string>& running_name) {
    std::string title(word);
    // No name, or one that trims to nothing, leaves the bare word, e.g. "About".
    if (!running_name) return title;
    std::string_view name = trim(*running_name);
    if (name.empty()) return title;
    title += ' ';
    // For example, the running name " A & B " with the word "Quit" gives "Quit A && B".
    for (char c : name) {
        if (c == '&') title += '&';
        title += c;
    }
    return title;
}

// Items and submenus take their ids in creation order, from the caller's counter.
class Maker {
  public:
    explicit Maker(host::MenuIdCounter& ids) : ids_(ids) {}

    // Each item, separator and submenu without a fixed id takes one fresh id from the shared
    // counter.
    MenuNode item(std::string title, MenuAction action,
                  std::optional<Accelerator> accelerator = std::nullopt) {
        MenuNode node;
        node.kind = MenuNode::Kind::Item;
        node.id = ids_.fresh();
        node.title = std::move(title);
        node.action = action;
        node.accelerator = std::move(accelerator);
        return node;
    }
    MenuNode separator() {
        MenuNode node;
        node.kind = MenuNode::Kind::Separator;
        node.id = ids_.fresh();
        node.action = MenuAction::Separator;
        return node;
    }
    MenuNode submenu(std::string title, std::vector<MenuNode> children,
                     std::optional<std::string> fixed_id = std::nullopt) {
        MenuNode node;
        node.kind = MenuNode::Kind::Submenu;
        // A fixed id draws nothing from the counter, so Window and Help do not advance it.
        node.id = fixed_id ? std::move(*fixed_id) : ids_.fresh();
        node.title = std::move(title);
        node.children = std::move(children);
        return node;
    }
    // A standard item with the title and key equivalent it always has, or another title.
    MenuNode standard(MenuAction action, std::optional<std::string> title = std::nullopt) {
        // The accelerator always comes from the predefined look, even when the title is replaced.
        auto look = predefined_look(action, std::nullopt);
        return item(title ? std::move(*title) : std::move(look.title), action,
                    std::move(look.accelerator));
    }
    std::string fresh() { return ids_.fresh(); }

  private:
    host::MenuIdCounter& ids_;
};

host::AboutMetadata about_metadata(const DefaultMenuSource& source) {
    host::AboutMetadata about;
    about.name = source.package_name;
    about.version = source.package_version;
    about.copyright = source.copyright;
    about.authors = source.publisher;
    return about;
}

}  // namespace

host::MenuBar build_default_menu_bar(const DefaultMenuSource& source,
                                     const std::optional<std::string>& running_name,
                                     host::MenuIdCounter& ids) {
    Maker make(ids);
    // Every statement below creates its parts in the order the ids must come out.
    std::vector<MenuNode> window_items;
    // Window is built first although it is placed fifth, so its items take the earliest ids.
    window_items.push_back(make.standard(MenuAction::Minimize));
    window_items.push_back(make.standard(MenuAction::Zoom));
    window_items.push_back(make.separator());
    window_items.push_back(make.standard(MenuAction::CloseWindow));
    MenuNode window = make.submenu("Window", std::move(window_items), kWindowMenuId);

    // Help starts as an empty submenu under its fixed id.
    MenuNode help = make.submenu("Help", {}, kHelpMenuId);

    std::vector<MenuNode> app_items;
    MenuNode about = make.standard(MenuAction::About, with_name("About", running_name));
    about.about = about_metadata(source);
    app_items.push_back(std::move(about));
    app_items.push_back(make.separator());
    MenuNode services = make.submenu("Services", {});
    // Services is an empty submenu marked with the Services action rather than a plain item.
    services.action = MenuAction::Services;
    app_items.push_back(std::move(services));
    app_items.push_back(make.separator());
    app_items.push_back(make.standard(MenuAction::Hide, with_name("Hide", running_name)));
    app_items.push_back(make.standard(MenuAction::HideOthers));
    app_items.push_back(make.separator());
    app_items.push_back(make.standard(MenuAction::Quit, with_name("Quit", running_name)));
    // The application submenu takes the package name as its title, not the trimmed running name.
    MenuNode application = make.submenu(source.package_name, std::move(app_items));

    std::vector<MenuNode> file_items;
    // CloseWindow appears here and in the Window menu, each time with its own fresh id.
    file_items.push_back(make.standard(MenuAction::CloseWindow));
    MenuNode file = make.submenu("File", std::move(file_items));

    std::vector<MenuNode> edit_items;
    edit_items.push_back(make.standard(MenuAction::Undo));
    edit_items.push_back(make.standard(MenuAction::Redo));
    edit_items.push_back(make.separator());
    edit_items.push_back(make.standard(MenuAction::Cut));
    edit_items.push_back(make.standard(MenuAction::Copy));
    edit_items.push_back(make.standard(MenuAction::Paste));
    edit_items.push_back(make.standard(MenuAction::SelectAll));
    MenuNode edit = make.submenu("Edit", std::move(edit_items));

    std::vector<MenuNode> view_items;
    view_items.push_back(make.standard(MenuAction::ToggleFullScreen));
    MenuNode view = make.submenu("View", std::move(view_items));

    host::MenuBar bar;
    // The bar's own id is taken last, after every submenu and item.
    bar.id = make.fresh();
    bar.submenus.push_back(std::move(application));
    bar.submenus.push_back(std::move(file));
    bar.submenus.push_back(std::move(edit));
    bar.submenus.push_back(std::move(view));
    bar.submenus.push_back(std::move(window));
    bar.submenus.push_back(std::move(help));
    return bar;
}

Status install_default_menu_bar(host::App& app, const DefaultMenuSource& source,
                                host::MenuIdCounter& ids) {
    // The running name is asked from the backend each time the bar is installed.
    auto bar = build_default_menu_bar(source, app.backend().running_application_name(), ids);
    // The status from set_menu_bar is returned as the backend gives it.
    return app.backend().set_menu_bar(bar);
}

}  // namespace orvane::shell
