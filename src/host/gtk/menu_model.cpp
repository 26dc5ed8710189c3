/*
 * Builds GMenu models from MenuNode trees and registers one application action per item. Each
 * action's name maps to an Entry in entries_ (the node its handler reads) and to a Group in
 * groups_, so forget can remove a whole group's actions and keys together. install_menu_bar
 * replaces the Bar group, and popup replaces the Popup group and shows a GtkMenu at a point. When
 * an action fires, perform maps the node's MenuAction onto backend events, the active window, or
 * WebKit editing commands.
 */
#include "host/gtk/menu_model.hpp"

#include <webkit2/webkit2.h>

#include "host/gtk/gtk_backend_impl.hpp"
#include "host/gtk/gtk_window.hpp"

namespace orvane::host::gtk {

// A one-character key is turned into its GDK keyval name, so "+" becomes "plus"; a longer key must
// already be a keyval name. For example, command and shift with key "s" give "<Primary><Shift>s".
std::string gtk_accelerator(const Accelerator& accelerator) {
    std::string key = accelerator.key;
    if (g_utf8_strlen(key.c_str(), -1) == 1) {
        guint keyval = gdk_unicode_to_keyval(g_utf8_get_char(key.c_str()));
        const char* name = gdk_keyval_name(keyval);
        if (!name) return "";
        key = name;
    }
    if (key.empty() || gdk_keyval_from_name(key.c_str()) == GDK_KEY_VoidSymbol) return "";
    std::string text;
    if (accelerator.command) text += "<Primary>";
    if (accelerator.control) text += accelerator.command ? "<Super>" : "<Control>";
    if (accelerator.alt) text += "<Alt>";
    if (accelerator.shift) text += "<Shift>";
    return text + key;
}

// Each underscore in the shown title is doubled, so "Save_As" becomes "Save__As" and GTK draws a
// literal underscore rather than a mnemonic.
std::string gtk_menu_label(const std::string& stored_title) {
    std::string label;
    for (char c : shown_title(stored_title)) {
        if (c == '_') label += '_';
        label += c;
    }
    return label;
}

namespace {
// Editing keys stay with the web view: these items carry no accelerator of their own.
bool is_editing(MenuAction action) {
    switch (action) {
        case MenuAction::Undo:
        case MenuAction::Redo:
        case MenuAction::Cut:
        case MenuAction::Copy:
        case MenuAction::Paste:
        case MenuAction::SelectAll:
            return true;
        default:
            return false;
    }
}

// Only reached for the six editing actions; the default covers SelectAll.
const char* editing_command(MenuAction action) {
    switch (action) {
        case MenuAction::Undo:
            return WEBKIT_EDITING_COMMAND_UNDO;
        case MenuAction::Redo:
            return WEBKIT_EDITING_COMMAND_REDO;
        case MenuAction::Cut:
            return WEBKIT_EDITING_COMMAND_CUT;
        case MenuAction::Copy:
            return WEBKIT_EDITING_COMMAND_COPY;
        case MenuAction::Paste:
            return WEBKIT_EDITING_COMMAND_PASTE;
        default:
            return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    }
}
}  // namespace

// Both groups' actions leave the application's map, because their signal data points into
// entries_, which goes with this object.
MenuModel::~MenuModel() {
    drop_popup();
    forget(Group::Bar);
}

// Clears the keys of every action in the group by giving each an empty, null-terminated list; the
// actions stay registered. Does nothing when the backend has no application.
void MenuModel::release_keys(Group group) {
    GtkApplication* app = backend_.application();
    if (!app) return;
    const char* none[] = {nullptr};
    for (const auto& [name, in] : groups_) {
        if (in == group) gtk_application_set_accels_for_action(app, ("app." + name).c_str(), none);
    }
}

void MenuModel::forget(Group group) {
    release_keys(group);
    GtkApplication* app = backend_.application();
    // erase returns the next iterator, so entries are removed while walking; entries_ loses the
    // same name.
    for (auto it = groups_.begin(); it != groups_.end();) {
        if (it->second != group) {
            ++it;
            continue;
        }
        if (app) g_action_map_remove_action(G_ACTION_MAP(app), it->first.c_str());
        entries_.erase(it->first);
        it = groups_.erase(it);
    }
}

void MenuModel::drop_popup() {
    if (popup_) {
        // The handler is disconnected first so deactivate cannot run for a menu that is being
        // destroyed.
        g_signal_handlers_disconnect_by_data(popup_.get(), this);
        gtk_widget_destroy(popup_.get());
        popup_.reset();
    }
    forget(Group::Popup);
}

void MenuModel::on_popup_deactivate(GtkMenuShell*, gpointer self) {
    // A closed context menu's keys would still fire its items. Its actions stay until the next
    // menu is shown: the item chosen is activated after the menu has closed.
    static_cast<MenuModel*>(self)->release_keys(Group::Popup);
}

// A submenu becomes an item with no action of its own. Every other node gets a fresh "menu-N"
// action, which is stateful with a boolean for a check item. The application's map keeps the
// action after the local reference is dropped.
GRef<GMenuItem> MenuModel::build_item(const MenuNode& node, Group group, size_t depth) {
    std::string label = gtk_menu_label(node.title);
    if (node.kind == MenuNode::Kind::Submenu) {
        // The shell never sends a deeper menu; the bound keeps this recursion short regardless.
        auto submenu = depth < kMenuDepthLimit ? build_items(node.children, group, depth + 1)
                                               : adopt(g_menu_new());
        return adopt(g_menu_item_new_submenu(label.c_str(), G_MENU_MODEL(submenu.get())));
    }
    std::string name = "menu-" + std::to_string(++next_action_);
    GSimpleAction* action = node.kind == MenuNode::Kind::Check
                                ? g_simple_action_new_stateful(name.c_str(), nullptr,
                                                               g_variant_new_boolean(node.checked))
                                : g_simple_action_new(name.c_str(), nullptr);
    g_simple_action_set_enabled(action, node.enabled);
    // The raw Entry pointer is the activate handler's data, so the Entry must live as long as the
    // action is registered; forget removes both together. Children are cleared because activation
    // reads only the node's own fields.
    auto entry = std::make_unique<Entry>(Entry{this, node});
    entry->node.children.clear();
    g_signal_connect(action, "activate", G_CALLBACK(on_action_activate), entry.get());
    g_action_map_add_action(G_ACTION_MAP(backend_.application()), G_ACTION(action));
    g_object_unref(action);
    entries_[name] = std::move(entry);
    groups_[name] = group;

    std::string detailed = "app." + name;
    // An accelerator that GTK cannot name is skipped, and the item still appears without a key.
    if (node.accelerator && !is_editing(node.action)) {
        std::string accel = gtk_accelerator(*node.accelerator);
        if (!accel.empty()) {
            const char* accels[] = {accel.c_str(), nullptr};
            gtk_application_set_accels_for_action(backend_.application(), detailed.c_str(), accels);
        }
    }
    return adopt(g_menu_item_new(label.c_str(), detailed.c_str()));
}

// A separator only closes a non-empty section, so leading, trailing or repeated separators add no
// empty section. For example, [A, sep, sep, B] gives two sections, {A} and {B}.
GRef<GMenu> MenuModel::build_items(const std::vector<MenuNode>& items, Group group, size_t depth) {
    // Separators become section breaks, the way GMenu draws them.
    auto menu = adopt(g_menu_new());
    auto section = adopt(g_menu_new());
    auto close_section = [&] {
        if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) == 0) return;
        g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section.get()));
        section = adopt(g_menu_new());
    };
    for (const auto& node : items) {
        if (node.kind == MenuNode::Kind::Separator || node.action == MenuAction::Separator) {
            close_section();
            continue;
        }
        auto item = build_item(node, group, depth);
        g_menu_append_item(section.get(), item.get());
    }
    close_section();
    return menu;
}

void MenuModel::install_menu_bar(const MenuBar& menu) {
    // Whatever the menus shown so far registered goes with them, a closed context menu's too.
    forget(Group::Bar);
    // A visible context menu keeps its actions so that the item chosen from it can still fire
    // after it closes.
    if (!popup_ || !gtk_widget_get_visible(popup_.get())) drop_popup();
    bar_ = build_items(menu.submenus, Group::Bar, 1);
    gtk_application_set_menubar(backend_.application(), G_MENU_MODEL(bar_.get()));
}

namespace {
GdkDevice* window_pointer(GdkWindow* window) {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}
}  // namespace

bool MenuModel::popup(const MenuNode& node, GtkWindow* window,
                      std::optional<std::pair<double, double>> at) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk) return false;
    // One context menu is open at a time: the previous one and its actions go.
    drop_popup();
    // A submenu node shows its children; any other node is shown as a one-item menu.
    std::vector<MenuNode> items =
        node.kind == MenuNode::Kind::Submenu ? node.children : std::vector<MenuNode>{node};
    auto model = build_items(items, Group::Popup, 1);
    popup_ = GRef<GtkWidget>(
        GTK_WIDGET(g_object_ref_sink(gtk_menu_new_from_model(G_MENU_MODEL(model.get())))));
    gtk_menu_attach_to_widget(GTK_MENU(popup_.get()), GTK_WIDGET(window), nullptr);
    g_signal_connect(popup_.get(), "deactivate", G_CALLBACK(on_popup_deactivate), this);
    GdkDevice* pointer = window_pointer(gdk);
    // The 1x1 rectangle sits at `at`, else at the pointer within the window, else at the window's
    // origin. Coordinates are truncated, so 10.7 becomes 10.
    GdkRectangle rect{0, 0, 1, 1};
    if (at) {
        rect.x = static_cast<int>(at->first);
        rect.y = static_cast<int>(at->second);
    } else if (pointer) {
        gdk_window_get_device_position(gdk, pointer, &rect.x, &rect.y, nullptr);
    }
    // A page asks outside any input event, and GTK wants one to take the device and time from.
    GdkEvent* trigger = gdk_event_new(GDK_MOTION_NOTIFY);
    // The event holds its own reference to the window, which gdk_event_free releases below.
    trigger->motion.window = GDK_WINDOW(g_object_ref(gdk));
    trigger->motion.time = GDK_CURRENT_TIME;
    if (pointer) gdk_event_set_device(trigger, pointer);
    gtk_menu_popup_at_rect(GTK_MENU(popup_.get()), gdk, &rect, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    return true;
}

void MenuModel::on_action_activate(GSimpleAction* action, GVariant*, gpointer data) {
    auto* entry = static_cast<Entry*>(data);
    entry->owner->perform(*entry, action);
}

void MenuModel::perform(Entry& entry, GSimpleAction* action) {
    BackendEvents* events = backend_.events();
    GtkHostWindow* active = backend_.active_window();
    switch (entry.node.action) {
        case MenuAction::Custom: {
            if (entry.node.kind == MenuNode::Kind::Check) {
                // GIO does not toggle a stateful action that has its own activate handler, so the
                // boolean is flipped here before the event is sent.
                GVariantPtr state(g_action_get_state(G_ACTION(action)));
                bool checked = state && g_variant_get_boolean(state.get());
                g_simple_action_set_state(action, g_variant_new_boolean(!checked));
            }
            std::string id = entry.node.id;  // the handler may replace the menus
            if (events) events->on_menu_event(id);
            return;
        }
        case MenuAction::About:
            return show_about(entry.node.about);
        case MenuAction::Quit:
            if (events) events->on_quit_requested();
            return;
        case MenuAction::CloseWindow:
            if (active) active->request_close();
            return;
        case MenuAction::Minimize:
            if (active) active->minimize();
            return;
        case MenuAction::Zoom:
            if (active) active->toggle_maximized();
            return;
        case MenuAction::ToggleFullScreen:
            if (active) active->toggle_fullscreen();
            return;
        case MenuAction::Hide:
            // Minimised, not unmapped: X11 gives a hidden window no way back but a relaunch.
            for (auto* window : backend_.windows()) {
                // A hidden window would come back minimised at its next show.
                if (gtk_widget_get_visible(GTK_WIDGET(window->widget()))) window->minimize();
            }
            return;
        case MenuAction::ShowAll:
        case MenuAction::BringAllToFront:
            // Hidden windows stay hidden; only visible ones are raised.
            for (auto* window : backend_.windows()) {
                if (gtk_widget_get_visible(GTK_WIDGET(window->widget())))
                    gtk_window_present(window->widget());
            }
            return;
        case MenuAction::HideOthers:  // X11 gives an application no say over others' windows
        case MenuAction::Services:
        case MenuAction::Separator:
            return;
        case MenuAction::Undo:
        case MenuAction::Redo:
        case MenuAction::Cut:
        case MenuAction::Copy:
        case MenuAction::Paste:
        case MenuAction::SelectAll:
            if (active)
                webkit_web_view_execute_editing_command(active->webview().view(),
                                                        editing_command(entry.node.action));
            return;
    }
}

// Only the metadata fields that are set override the dialog's defaults, and the authors text goes
// in as a single entry. The dialog destroys itself on any response.
void MenuModel::show_about(const std::optional<AboutMetadata>& about) {
    GtkWidget* dialog = gtk_about_dialog_new();
    GtkAboutDialog* d = GTK_ABOUT_DIALOG(dialog);
    if (about) {
        if (about->name) gtk_about_dialog_set_program_name(d, about->name->c_str());
        if (about->version) gtk_about_dialog_set_version(d, about->version->c_str());
        if (about->copyright) gtk_about_dialog_set_copyright(d, about->copyright->c_str());
        if (about->comments) gtk_about_dialog_set_comments(d, about->comments->c_str());
        if (about->license) gtk_about_dialog_set_license(d, about->license->c_str());
        if (about->website) gtk_about_dialog_set_website(d, about->website->c_str());
        if (about->website_label)
            gtk_about_dialog_set_website_label(d, about->website_label->c_str());
        if (about->authors) {
            const char* authors[] = {about->authors->c_str(), nullptr};
            gtk_about_dialog_set_authors(d, authors);
        }
    }
    if (GtkHostWindow* active = backend_.active_window())
        gtk_window_set_transient_for(GTK_WINDOW(dialog), active->widget());
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

}  // namespace orvane::host::gtk
