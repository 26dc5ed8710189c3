#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/gobject_ref.hpp"
#include "host/menu.hpp"

namespace orvane::host::gtk {

class GtkBackend;

// GTK's accelerator text for a menu accelerator: Command is Ctrl; Control joined with
// Command is Super, so the two stay apart; alone it is Ctrl. Empty when the key has no name.
std::string gtk_accelerator(const Accelerator& accelerator);
// A menu label: the title without its mnemonic marks, with GTK's own mark character escaped.
std::string gtk_menu_label(const std::string& stored_title);

// Host menus as GMenu models whose items fire application actions, one action per item. The
// menu bar is the application's menu bar, which every application window draws at its top. A
// context menu's keys go when it closes; a new menu bar or context menu releases every action
// and key that the menus shown before it registered.
class MenuModel {
  public:
    explicit MenuModel(GtkBackend& backend) : backend_(backend) {}
    ~MenuModel();
    MenuModel(const MenuModel&) = delete;
    MenuModel& operator=(const MenuModel&) = delete;

    void install_menu_bar(const MenuBar& menu);
    // Shows `menu` over the window at `at` (window coordinates), by default at the pointer.
    // False when the window has nothing on screen to show it over.
    bool popup(const MenuNode& menu, GtkWindow* window,
               std::optional<std::pair<double, double>> at);

  private:
    struct Entry {
        MenuModel* owner;
        MenuNode node;  // without its children
    };
    enum class Group { Bar, Popup };

    // `depth`: the level of submenus that `items` or `node` sit at, 1 for the top.
    GRef<GMenu> build_items(const std::vector<MenuNode>& items, Group group, size_t depth);
    GRef<GMenuItem> build_item(const MenuNode& node, Group group, size_t depth);
    // Every action of the group, and its keys, go; release_keys takes only the keys.
    void forget(Group group);
    void release_keys(Group group);
    void drop_popup();
    static void on_popup_deactivate(GtkMenuShell* menu, gpointer self);
    static void on_action_activate(GSimpleAction* action, GVariant* parameter, gpointer entry);
    void perform(Entry& entry, GSimpleAction* action);
    void show_about(const std::optional<AboutMetadata>& about);

    GtkBackend& backend_;
    unsigned next_action_ = 0;
    std::map<std::string, std::unique_ptr<Entry>> entries_;  // by action name
    std::map<std::string, Group> groups_;
    GRef<GMenu> bar_;
    GRef<GtkWidget> popup_;
};

}  // namespace orvane::host::gtk
