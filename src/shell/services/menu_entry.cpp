#include "shell/services/menu_entry.hpp"

#include <set>

namespace orvane::shell {

namespace {

using host::MenuAction;
using host::MenuNode;

MenuNode::Kind node_kind(const MenuEntry& entry) {
    switch (entry.kind) {
        case ItemKind::Check:
            return MenuNode::Kind::Check;
        case ItemKind::Menu:
        case ItemKind::Submenu:
            return MenuNode::Kind::Submenu;
        case ItemKind::Predefined:
            if (entry.action == MenuAction::Separator) return MenuNode::Kind::Separator;
            // The system fills the Services submenu.
            if (entry.action == MenuAction::Services) return MenuNode::Kind::Submenu;
            return MenuNode::Kind::Item;
        case ItemKind::MenuItem:
        case ItemKind::Icon:
            break;
    }
    return MenuNode::Kind::Item;
}

ItemKind entry_kind(const MenuNode& node) {
    switch (node.kind) {
        case MenuNode::Kind::Separator:
            return ItemKind::Predefined;
        case MenuNode::Kind::Check:
            return ItemKind::Check;
        case MenuNode::Kind::Submenu:
            return node.action == MenuAction::Services ? ItemKind::Predefined : ItemKind::Submenu;
        case MenuNode::Kind::Item:
            break;
    }
    if (node.action != MenuAction::Custom) return ItemKind::Predefined;
    return node.icon ? ItemKind::Icon : ItemKind::MenuItem;
}

std::shared_ptr<MenuEntry> entry_from_node(const MenuNode& node) {
    auto entry = std::make_shared<MenuEntry>(entry_kind(node), node.id);
    entry->text = node.title;
    entry->enabled = node.enabled;
    entry->checked = node.checked;
    entry->accelerator = node.accelerator;
    entry->icon = node.icon;
    entry->action = node.action;
    entry->about = node.about;
    if (entry->kind == ItemKind::Submenu) {
        for (const auto& child : node.children)
            entry->items.push_back(entry_from_node(child));
    }
    return entry;
}

bool reaches(const MenuEntry& outer, const MenuEntry& inner, std::set<const MenuEntry*>& seen) {
    if (&outer == &inner) return true;
    // A node shared by several submenus is walked once.
    if (!seen.insert(&outer).second) return false;
    for (const auto& item : outer.items) {
        if (reaches(*item, inner, seen)) return true;
    }
    return false;
}

void collect(const std::shared_ptr<MenuEntry>& entry, const std::string& id,
             std::set<const MenuEntry*>& seen, std::vector<std::shared_ptr<MenuEntry>>& out) {
    if (!seen.insert(entry.get()).second) return;
    if (entry->id == id) out.push_back(entry);
    for (const auto& item : entry->items)
        collect(item, id, seen, out);
}

}  // namespace

std::vector<std::shared_ptr<MenuEntry>> entries_with_id(const std::shared_ptr<MenuEntry>& root,
                                                        const std::string& id) {
    std::vector<std::shared_ptr<MenuEntry>> out;
    std::set<const MenuEntry*> seen;
    if (root) collect(root, id, seen, out);
    return out;
}

bool reaches(const MenuEntry& outer, const MenuEntry& inner) {
    std::set<const MenuEntry*> seen;
    return reaches(outer, inner, seen);
}

MenuNode to_menu_node(const MenuEntry& entry) {
    MenuNode node;
    node.kind = node_kind(entry);
    node.id = entry.id;
    node.title = entry.text;
    node.action = entry.kind == ItemKind::Predefined ? entry.action : MenuAction::Custom;
    node.accelerator = entry.accelerator;
    node.enabled = entry.enabled;
    node.checked = entry.kind == ItemKind::Check && entry.checked;
    node.about = entry.about;
    node.icon = entry.icon;
    for (const auto& item : entry.items)
        node.children.push_back(to_menu_node(*item));
    return node;
}

host::MenuBar to_menu_bar(const MenuEntry& menu) {
    host::MenuBar bar;
    bar.id = menu.id;
    for (const auto& item : menu.items)
        bar.submenus.push_back(to_menu_node(*item));
    return bar;
}

std::shared_ptr<MenuEntry> menu_from_bar(const host::MenuBar& bar) {
    auto menu = std::make_shared<MenuEntry>(ItemKind::Menu, bar.id);
    for (const auto& submenu : bar.submenus)
        menu->items.push_back(entry_from_node(submenu));
    return menu;
}

}  // namespace orvane::shell
