/*
 * Carries out the menu commands that pages send. handle_command looks up the command name in
 * kCommands, builds a MenuCall over the app, the call, the shared State, the resource tables, the
 * handler map and the default menu source, and runs the matching function on the main thread
 * before sending its Result back with respond. Entries live in each web view's resource table and
 * are named by resource id; target looks them up and checks their kind. When a command changes an
 * entry that the installed bar reaches, shown_again hands the backend a fresh snapshot. Run events
 * flip check items and forward activations to the channels MenuBuilder registered, and page loads
 * and window destruction release those channels.
 */
#include "shell/services/menu_service.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <span>

#include "host/app.hpp"
#include "shell/services/accelerator.hpp"
#include "shell/services/command_args.hpp"
#include "shell/services/json_readers.hpp"
#include "shell/services/main_thread.hpp"
#include "shell/services/menu_builder.hpp"

namespace orvane::shell {

using nlohmann::json;

// The menus the host shows. On Linux the menu bar is also every window's menu.
struct MenuService::State {
    // The installed menu bar. install and install_default_menu_bar set it; shown_again and
    // on_run_event read it.
    std::shared_ptr<MenuEntry> app_menu;
    // Remembered only: Linux has no system Window or Help menu to hand them to.
    std::shared_ptr<MenuEntry> windows_menu;
    std::shared_ptr<MenuEntry> help_menu;
    // The menu shown last as a context menu, whose items may still be activated.
    std::shared_ptr<MenuEntry> popup;
};

namespace {

using State = MenuService::State;

// The application's id counter, made on first use if the start-up has not made it.
std::shared_ptr<host::MenuIdCounter> menu_ids(host::App& app) {
    // A null result means no counter is managed yet. The new one is registered with manage, so
    // every later call gets that same counter.
    auto ids = app.state<host::MenuIdCounter>();
    if (!ids) {
        ids = std::make_shared<host::MenuIdCounter>();
        app.manage(ids);
    }
    return ids;
}

// One menu command: the call, its arguments and what the service holds.
struct MenuCall {
    // A MenuCall only borrows: each member refers to the service or to the call, so it must not
    // outlive the one handle_command that builds it.
    host::App& app;
    const host::CommandCall& call;
    CommandArgs args;
    State& state;
    ResourceTables& resources;
    const std::shared_ptr<ChannelDataQueues>& queues;
    MenuHandlers& handlers;
    const DefaultMenuSource& default_menu;

    // The calling web view's table, chosen by its label. The rids that commands hand out and
    // accept belong to this table.
    std::shared_ptr<ResourceTable> table() const { return resources.table(call.webview_label); }
    // Where a new item's channel reports: a weak reference to the app, so that a channel does not
    // keep it alive, plus the calling document and the shared queues.
    ChannelOrigin origin() const { return {app.weak_from_this(), page_document(call), queues}; }
};

// Kinds are sent to pages as their names, not as enum values.
json item_kind_json(ItemKind kind) {
    return std::string(item_kind_name(kind));
}

// [resource id, item id, kind]; an entry reached through a menu gets an id on first sight.
json triple(ResourceTable& table, const std::shared_ptr<MenuEntry>& entry) {
    return json::array({table.id_or_add(entry), entry->id, item_kind_json(entry->kind)});
}

// The same as triple, without the kind. install uses it to return the bar it replaces.
json pair(ResourceTable& table, const std::shared_ptr<MenuEntry>& entry) {
    return json::array({table.id_or_add(entry), entry->id});
}

// The entry named by `rid`, of one of the kinds the command acts on. With `kind_argument`,
// the page also names the kind, which must be the entry's own.
Result<std::shared_ptr<MenuEntry>> target(const MenuCall& c, std::span<const ItemKind> kinds,
                                          bool kind_argument = true) {
    auto rid = c.args.required("rid", json_read::u32);
    if (!rid) return rid.error();
    std::optional<ItemKind> named;
    if (kind_argument) {
        auto kind = c.args.required("kind", json_read::item_kind);
        if (!kind) return kind.error();
        named = *kind;
    }
    // A null result covers an rid that this web view's table does not hold as a MenuEntry.
    auto entry = c.resources.get_as<MenuEntry>(c.call.webview_label, *rid);
    if (!entry) return Error{invalid_resource_message(*rid)};
    // Both failures give the same error: a page-named kind that differs from the entry's own, or a
    // kind the command does not accept. For example, set_checked on a MenuItem fails here because
    // kChecks holds only Check.
    if ((named && *named != entry->kind) ||
        std::find(kinds.begin(), kinds.end(), entry->kind) == kinds.end())
        return Error{kUnexpectedMenuKind};
    return entry;
}

using K = ItemKind;
// The kinds each command accepts, as passed to target. Only the container lists admit a Menu.
constexpr std::array kContainers{K::Menu, K::Submenu};
constexpr std::array kTexts{K::MenuItem, K::Check, K::Icon, K::Submenu, K::Predefined};
constexpr std::array kSwitchable{K::MenuItem, K::Check, K::Icon, K::Submenu};
constexpr std::array kKeyed{K::MenuItem, K::Check, K::Icon};
constexpr std::array kIconed{K::Icon, K::Submenu};
constexpr std::array kMenus{K::Menu};
constexpr std::array kSubmenus{K::Submenu};
constexpr std::array kChecks{K::Check};

// After a change to `changed`: the backend shows the installed menu bar again when it holds it.
Result<json> shown_again(const MenuCall& c, const MenuEntry& changed) {
    const auto& bar = c.state.app_menu;
    // Only a change inside the installed bar needs resending. An entry that sits only in a popup
    // or in an uninstalled menu is updated in the model alone, and the next popup or install
    // carries the change.
    if (bar && reaches(*bar, changed)) {
        auto sent = c.app.backend().set_menu_bar(to_menu_bar(*bar));
        if (!sent) return sent.error();
    }
    // Setters answer null on success.
    return json(nullptr);
}

// The builder collects one channel for each new item that has a handler. Callers move them into
// the shared map only after the build, and for add_items after the insertion, has succeeded, so a
// failing command registers none.
void keep_handlers(const MenuCall& c, MenuBuilder& builder) {
    for (auto& [id, channel] : builder.take_handlers())
        c.handlers.add(id, std::move(channel));
}

Result<json> new_entry(MenuCall& c) {
    auto kind = c.args.required("kind", json_read::item_kind);
    if (!kind) return kind.error();
    // Absent options leave the defaults. The kind from the arguments always overrides, because
    // given.kind is set afterwards.
    auto options =
        c.args.optional("options", [&](const json& v) { return read_item_options(v, *kind); });
    if (!options) return options.error();
    // handler is required for every kind. Its text becomes a Channel bound to the app and the
    // calling document.
    auto handler =
        c.args.required("handler", [&](const json& v) -> Result<std::shared_ptr<Channel>> {
            auto text = json_read::text(v);
            if (!text) return text.error();
            return Channel::from_argument(c.app.weak_from_this(), page_document(c.call), *text,
                                          c.queues);
        });
    if (!handler) return handler.error();
    ItemOptions given = options->value_or(ItemOptions{});
    given.kind = *kind;
    auto table = c.table();
    auto ids = menu_ids(c.app);
    MenuBuilder builder(*ids, table, c.origin());
    auto entry = builder.build(given, std::move(*handler));
    if (!entry) return entry.error();
    keep_handlers(c, builder);
    // The new entry is added to the table only once the build has succeeded. The reply is [rid,
    // item id].
    return json::array({table->add(*entry), (*entry)->id});
}

// Builds the same default bar as install_default_menu_bar and places it in the caller's table as a
// Menu, but does not install it.
Result<json> create_default(MenuCall& c) {
    auto ids = menu_ids(c.app);
    auto bar =
        build_default_menu_bar(c.default_menu, c.app.backend().running_application_name(), *ids);
    auto menu = menu_from_bar(bar);
    if (!menu) return menu.error();
    return json::array({c.table()->add(*menu), (*menu)->id});
}

enum class Where { End, Start, Position };

// append, prepend and insert (from `position` on).
Result<json> add_items(MenuCall& c, Where where) {
    auto container = target(c, kContainers);
    if (!container) return container.error();
    auto given = c.args.required("items", read_item_entries);
    if (!given) return given.error();
    size_t length = (*container)->items().size();
    // End uses the current length, so the items land after the last one; Start uses 0.
    size_t position = where == Where::Start ? 0 : length;
    if (where == Where::Position) {
        auto wanted = c.args.required("position", json_read::u32);
        if (!wanted) return wanted.error();
        // A position equal to the length is allowed and appends. For example, a 3-item menu
        // accepts 0 to 3 and rejects 4.
        if (*wanted > length)
            return Error{"position " + std::to_string(*wanted) + " is past the end of a menu of " +
                         std::to_string(length) + " items"};
        position = *wanted;
    }
    auto table = c.table();
    auto ids = menu_ids(c.app);
    MenuBuilder builder(*ids, table, c.origin());
    // Builds the new options and looks up the references. A failure here happens before anything
    // is inserted.
    auto entries = builder.entries(*given);
    if (!entries) return entries.error();
    // insert_items may still refuse; keep_handlers is then skipped, so the channels of the items
    // just built are never registered.
    auto added = (*container)->insert_items(position, *entries);
    if (!added) return added.error();
    keep_handlers(c, builder);
    return shown_again(c, **container);
}

Result<json> remove_item(MenuCall& c) {
    auto container = target(c, kContainers);
    if (!container) return container.error();
    auto ref = c.args.required("item", json_read::item_ref);
    if (!ref) return ref.error();
    auto item = c.resources.get_as<MenuEntry>(c.call.webview_label, ref->rid);
    if (!item) return Error{invalid_resource_message(ref->rid)};
    if (item->kind != ref->kind) return Error{kUnexpectedMenuKind};
    const auto& items = (*container)->items();
    // The parent check decides first: an item whose parent is another entry cannot be in this
    // container, so the list is searched only when the parent matches.
    auto found = item->parent() == container->get() ? std::find(items.begin(), items.end(), item)
                                                    : items.end();
    if (found == items.end()) return Error{"the item is not in this menu"};
    (*container)->take_item(static_cast<size_t>(found - items.begin()));
    return shown_again(c, **container);
}

Result<json> remove_at(MenuCall& c) {
    auto container = target(c, kContainers);
    if (!container) return container.error();
    auto position = c.args.required("position", json_read::u32);
    if (!position) return position.error();
    // A position past the end is not an error. For example, remove_at 5 on a 3-item menu changes
    // nothing and answers null.
    if (*position >= (*container)->items().size()) return json(nullptr);
    auto removed = (*container)->take_item(*position);
    auto shown = shown_again(c, **container);
    if (!shown) return shown.error();
    // The removed entry is answered as a triple. It is given a table id if it had none, so the
    // page can go on referring to it.
    return triple(*c.table(), removed);
}

Result<json> list_items(MenuCall& c) {
    auto container = target(c, kContainers);
    if (!container) return container.error();
    auto table = c.table();
    json out = json::array();
    for (const auto& item : (*container)->items())
        out.push_back(triple(*table, item));
    return out;
}

Result<json> get_item(MenuCall& c) {
    auto container = target(c, kContainers);
    if (!container) return container.error();
    auto id = c.args.required("id", json_read::text);
    if (!id) return id.error();
    // Answers null when no item with that id is found from this container.
    auto found = find_by_id(**container, *id);
    return found ? triple(*c.table(), found) : json(nullptr);
}

// The window named by the optional `window` argument, or the caller's.
Result<std::shared_ptr<host::Window>> window_argument(const MenuCall& c) {
    auto label = c.args.optional("window", json_read::text);
    if (!label) return label.error();
    // An absent or empty label falls back to the calling window.
    const std::string& wanted = *label && !(*label)->empty() ? **label : c.call.window_label;
    // Only the windows paired with web views are searched.
    for (const auto& pair : c.app.webview_windows()) {
        if (pair.window->label() == wanted) return pair.window;
    }
    return Error{"window not found"};
}

Result<json> popup(MenuCall& c) {
    auto container = target(c, kContainers);
    if (!container) return container.error();
    auto window = window_argument(c);
    if (!window) return window.error();
    auto at = c.args.optional("at", json_read::position);
    if (!at) return at.error();
    std::optional<std::pair<double, double>> point;
    // A physical point is divided by the scale factor to give logical coordinates. For example,
    // (300, 150) at factor 1.5 becomes (200, 100). A factor of 0 or less counts as 1, logical
    // points pass unchanged, and without at no point is passed.
    if (*at) {
        double scale = 1;
        if ((*at)->unit == Unit::Physical) {
            auto factor = (*window)->scale_factor();
            if (!factor) return factor.error();
            scale = *factor > 0 ? *factor : 1;
        }
        point = std::pair{(*at)->x / scale, (*at)->y / scale};
    }
    auto shown = c.app.backend().popup_menu(to_menu_node(**container), **window, point);
    if (!shown) return shown.error();
    // Recorded only after the backend has accepted the menu, so that on_run_event can flip this
    // popup's check items. Only the latest popup is kept.
    c.state.popup = *container;
    return json(nullptr);
}

// set_as_app_menu and set_as_window_menu: one bar for the application and all its windows.
Result<json> install(MenuCall& c, bool for_window) {
    // Only a Menu can be installed, and the page names no kind for it.
    auto menu = target(c, kMenus, false);
    if (!menu) return menu.error();
    // The window must exist but is only checked: the same bar is set for the whole application.
    if (for_window) {
        auto window = window_argument(c);
        if (!window) return window.error();
    }
    auto sent = c.app.backend().set_menu_bar(to_menu_bar(**menu));
    if (!sent) return sent.error();
    // Swapped only after the backend has accepted the new bar. The previous bar goes back to the
    // page as [rid, id], or null when none was installed.
    auto previous = std::exchange(c.state.app_menu, *menu);
    return previous ? pair(*c.table(), previous) : json(nullptr);
}

// slot picks windows_menu or help_menu. The submenu is stored, and nothing is sent to the backend.
Result<json> remember_system_menu(MenuCall& c, std::shared_ptr<MenuEntry> State::*slot) {
    auto submenu = target(c, kSubmenus, false);
    if (!submenu) return submenu.error();
    c.state.*slot = *submenu;
    return json(nullptr);
}

Result<json> text_of(MenuCall& c) {
    auto entry = target(c, kTexts);
    if (!entry) return entry.error();
    return json((*entry)->text);
}

Result<json> set_text(MenuCall& c) {
    auto entry = target(c, kTexts);
    if (!entry) return entry.error();
    auto text = c.args.required("text", json_read::text);
    if (!text) return text.error();
    (*entry)->text = std::move(*text);
    return shown_again(c, **entry);
}

Result<json> is_enabled(MenuCall& c) {
    auto entry = target(c, kSwitchable);
    if (!entry) return entry.error();
    return json((*entry)->enabled);
}

Result<json> set_enabled(MenuCall& c) {
    auto entry = target(c, kSwitchable);
    if (!entry) return entry.error();
    auto enabled = c.args.required("enabled", json_read::boolean);
    if (!enabled) return enabled.error();
    (*entry)->enabled = *enabled;
    return shown_again(c, **entry);
}

Result<json> is_checked(MenuCall& c) {
    // Check items only, and the page names no kind.
    auto entry = target(c, kChecks, false);
    if (!entry) return entry.error();
    return json((*entry)->checked);
}

Result<json> set_checked(MenuCall& c) {
    auto entry = target(c, kChecks, false);
    if (!entry) return entry.error();
    auto checked = c.args.required("checked", json_read::boolean);
    if (!checked) return checked.error();
    (*entry)->checked = *checked;
    return shown_again(c, **entry);
}

Result<json> set_accelerator(MenuCall& c) {
    auto entry = target(c, kKeyed);
    if (!entry) return entry.error();
    // An absent accelerator clears it. A text that parse_accelerator rejects leaves the entry
    // unchanged.
    auto text = c.args.optional("accelerator", json_read::text);
    if (!text) return text.error();
    std::optional<host::Accelerator> accelerator;
    if (*text) {
        auto parsed = parse_accelerator(**text);
        if (!parsed) return parsed.error();
        accelerator = std::move(*parsed);
    }
    (*entry)->accelerator = std::move(accelerator);
    return shown_again(c, **entry);
}

Result<json> set_icon(MenuCall& c) {
    auto entry = target(c, kIconed);
    if (!entry) return entry.error();
    // Without an icon argument the icon is cleared. A failed resolve leaves the current icon in
    // place.
    auto image = c.args.optional("icon", read_image_argument);
    if (!image) return image.error();
    std::shared_ptr<const host::MenuIcon> icon;
    if (*image) {
        auto resolved =
            resolve_icon(std::move(**image), c.resources.find(c.call.webview_label).get());
        if (!resolved) return resolved.error();
        icon = std::move(*resolved);
    }
    (*entry)->icon = std::move(icon);
    return shown_again(c, **entry);
}

using Command = Result<json> (*)(MenuCall&);

struct Entry {
    std::string_view name;
    Command run;
};

// The command names after "plugin:menu|", searched in order by handle_command. The captureless
// lambdas convert to Command.
constexpr std::array<Entry, 22> kCommands{{
    {"new", new_entry},
    {"create_default", create_default},
    {"append", [](MenuCall& c) { return add_items(c, Where::End); }},
    {"prepend", [](MenuCall& c) { return add_items(c, Where::Start); }},
    {"insert", [](MenuCall& c) { return add_items(c, Where::Position); }},
    {"remove", remove_item},
    {"remove_at", remove_at},
    {"items", list_items},
    {"get", get_item},
    {"popup", popup},
    {"set_as_app_menu", [](MenuCall& c) { return install(c, false); }},
    {"set_as_window_menu", [](MenuCall& c) { return install(c, true); }},
    {"set_as_windows_menu_for_nsapp",
     [](MenuCall& c) { return remember_system_menu(c, &State::windows_menu); }},
    {"set_as_help_menu_for_nsapp",
     [](MenuCall& c) { return remember_system_menu(c, &State::help_menu); }},
    {"text", text_of},
    {"set_text", set_text},
    {"is_enabled", is_enabled},
    {"set_enabled", set_enabled},
    {"is_checked", is_checked},
    {"set_checked", set_checked},
    {"set_accelerator", set_accelerator},
    {"set_icon", set_icon},
}};

// Looks only at the bar's direct items and returns the first submenu with that id, or null.
std::shared_ptr<MenuEntry> submenu_with_id(const MenuEntry& menu, const std::string& id) {
    for (const auto& item : menu.items()) {
        if (item->kind == ItemKind::Submenu && item->id == id) return item;
    }
    return nullptr;
}

}  // namespace

MenuService::MenuService(std::shared_ptr<ResourceTables> resources,
                         std::shared_ptr<ChannelDataQueues> queues, DefaultMenuSource default_menu)
    : resources_(std::move(resources)),
      queues_(std::move(queues)),
      default_menu_(std::move(default_menu)),
      state_(std::make_unique<State>()) {}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
MenuService::~MenuService() = default;

// The settings text is ignored; the call only makes sure the counter exists.
Status MenuService::setup(host::App& app, std::string_view) {
    menu_ids(app);
    return {};
}

bool MenuService::handle_command(host::App& app, host::CommandCall& call) {
    auto entry = std::find_if(kCommands.begin(), kCommands.end(),
                              [&](const Entry& e) { return e.name == call.command; });
    // false tells the caller that the command is not the menu service's.
    if (entry == kCommands.end()) return false;
    // Argument reading and the command both run on the main thread. on_main_thread yields the
    // result, which respond sends to the page.
    respond(call, on_main_thread(app, [&] {
                MenuCall c{app,         call,    CommandArgs(call), *state_,
                           *resources_, queues_, *handlers_,        default_menu_};
                return entry->run(c);
            }));
    return true;
}

void MenuService::on_page_load(host::App&, host::Webview& webview, host::PageLoadEvent event) {
    // The menus stay where they are; their activations reach no later document.
    if (event == host::PageLoadEvent::Committed)
        handlers_->release({webview.label(), webview.document()});
}

void MenuService::on_run_event(host::App& app, host::RunEvent& event) {
    if (event.kind == host::RunEventKind::MenuEvent) {
        // The backend flips a check item as it is chosen; the model follows, so that the
        // page reads the state the user sees.
        std::set<MenuEntry*> flipped;
        // Both roots are searched. The set makes an entry reached through both, such as the same
        // item in the bar and the popup, flip once rather than twice back to its old state.
        for (const auto& root : {state_->app_menu, state_->popup}) {
            for (const auto& entry : entries_with_id(root, event.menu_id)) {
                if (entry->kind == ItemKind::Check && flipped.insert(entry.get()).second)
                    entry->checked = !entry->checked;
            }
        }
        // The id itself is sent as JSON to the channel registered for it. Ids without a channel go
        // nowhere.
        if (auto channel = handlers_->find(event.menu_id)) channel->send(json(event.menu_id));
        return;
    }
    // Only Destroyed window events matter here.
    if (event.kind != host::RunEventKind::WindowEvent || !event.window_event ||
        event.window_event->kind != host::WindowEventKind::Destroyed)
        return;
    // The core still lists the window's web views while this event is dispatched.
    for (const auto& pair : app.webview_windows()) {
        // No document is given, so the release covers the web view as a whole and not one
        // document.
        if (pair.window->label() == event.label)
            handlers_->release({pair.webview->label(), std::nullopt});
    }
}

Status MenuService::install_default_menu_bar(host::App& app) {
    auto ids = menu_ids(app);
    auto bar =
        build_default_menu_bar(default_menu_, app.backend().running_application_name(), *ids);
    auto menu = menu_from_bar(bar);
    if (!menu) return menu.error();
    // Sent before State changes, so a failure leaves the previous app_menu in place.
    auto sent = app.backend().set_menu_bar(bar);
    if (!sent) return sent;
    state_->app_menu = std::move(*menu);
    // The Window and Help submenus are found among the bar's top-level items by their fixed ids.
    // Either one is null if the bar lacks it.
    state_->windows_menu = submenu_with_id(*state_->app_menu, kWindowMenuId);
    state_->help_menu = submenu_with_id(*state_->app_menu, kHelpMenuId);
    return {};
}

}  // namespace orvane::shell
