/*
 * Maintains the menu model as a tree of MenuEntry nodes, with raw back pointers to parents and a
 * `size_` that counts each entry plus everything below it. `insert_items` and `take_item` are the
 * members that change `items_`, and both walk the parent chain to keep every ancestor's count
 * right; `insert_items` also holds the tree to the host's depth and item bounds. The free
 * functions search the tree iteratively and convert, in both directions, between this model and
 * the host's MenuNode/MenuBar snapshots.
 */
#include "shell/services/menu_entry.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace orvane::shell {

namespace {

using host::MenuAction;
using host::MenuNode;

// A Menu is sent as a Submenu node, and predefined entries are split by action into a separator,
// the Services submenu or a plain item.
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
    // Among plain items, a non-Custom action marks a predefined one; otherwise the presence of an
    // icon decides between Icon and MenuItem.
    if (node.action != MenuAction::Custom) return ItemKind::Predefined;
    return node.icon ? ItemKind::Icon : ItemKind::MenuItem;
}

// `depth`: the levels of submenus above the node.
Result<std::shared_ptr<MenuEntry>> entry_from_node(const MenuNode& node, size_t depth) {
    if (depth > host::kMenuDepthLimit) return Error{too_deep_message()};
    auto entry = std::make_shared<MenuEntry>(entry_kind(node), node.id);
    entry->text = node.title;
    entry->enabled = node.enabled;
    entry->checked = node.checked;
    entry->accelerator = node.accelerator;
    entry->icon = node.icon;
    entry->action = node.action;
    entry->about = node.about;
    // Only Submenu entries take children; any other kind, including the predefined Services
    // submenu, keeps none of the node's children.
    if (entry->kind != ItemKind::Submenu) return entry;
    std::vector<std::shared_ptr<MenuEntry>> items;
    for (const auto& child : node.children) {
        auto item = entry_from_node(child, depth + 1);
        if (!item) return item.error();
        items.push_back(std::move(*item));
    }
    auto added = entry->insert_items(0, items);
    if (!added) return added.error();
    return entry;
}

// The levels of submenus below `entry`.
size_t height(const MenuEntry& entry) {
    size_t deepest = 0;
    // Uses an explicit stack instead of recursion; a leaf gives 0, and a submenu whose items are
    // all leaves gives 1.
    std::vector<std::pair<const MenuEntry*, size_t>> open{{&entry, 0}};
    while (!open.empty()) {
        auto [at, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        for (const auto& item : at->items())
            open.emplace_back(item.get(), depth + 1);
    }
    return deepest;
}

// Visits `root`'s items at any depth in menu order, depth first, until `visit` answers true.
template <class Visit>
void walk_items(const MenuEntry& root, Visit visit) {
    std::vector<const std::shared_ptr<MenuEntry>*> open;
    auto push_items = [&](const MenuEntry& entry) {
        // Items are pushed in reverse so that the first item is popped first, which gives menu
        // order. The stack holds pointers into `items_` vectors, so `visit` must not insert or
        // take items during the walk.
        for (auto it = entry.items().rbegin(); it != entry.items().rend(); ++it)
            open.push_back(&*it);
    };
    push_items(root);
    while (!open.empty()) {
        const std::shared_ptr<MenuEntry>& item = *open.back();
        open.pop_back();
        if (visit(item)) return;
        push_items(*item);
    }
}

}  // namespace

std::string too_deep_message() {
    return "submenus cannot be nested more than " + std::to_string(host::kMenuDepthLimit) +
           " levels deep";
}

std::string too_large_message() {
    return "a menu cannot hold more than " + std::to_string(host::kMenuItemLimit) +
           " items, counting those of its submenus";
}

MenuEntry::~MenuEntry() {
    for (const auto& item : items_)
        item->parent_ = nullptr;
}

Status MenuEntry::insert_items(size_t position,
                               const std::vector<std::shared_ptr<MenuEntry>>& entries) {
    // Counts this entry's distance from the root; `root` ends at the topmost entry, whose `size_`
    // is the count of the whole tree.
    size_t depth = 0;
    const MenuEntry* root = this;
    for (; root->parent_; root = root->parent_)
        ++depth;
    size_t added = 0;
    std::unordered_set<const MenuEntry*> given;
    for (const auto& entry : entries) {
        // A submenu inside itself would make every walk of the menu endless.
        if (holds_items(entry->kind) && reaches(*entry, *this)) return Error{kInsideItself};
        // `given` catches the same entry passed twice in one call, which has no parent yet and
        // would otherwise be put in twice.
        if (entry->parent_ || !given.insert(entry.get()).second) return Error{kAlreadyInAMenu};
        // Example: inserting an entry of height 1 into a submenu two levels below the root (depth
        // 2) needs 2 + 1 + 1 = 4 levels, which must be within the limit.
        if (depth + 1 + height(*entry) > host::kMenuDepthLimit) return Error{too_deep_message()};
        added += entry->size_;
    }
    // The root menu itself is no item.
    if (root->size_ - 1 + added > host::kMenuItemLimit) return Error{too_large_message()};
    // Every check runs before anything changes, so a refused call leaves the tree as it was.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), entries.begin(),
                  entries.end());
    for (const auto& entry : entries)
        entry->parent_ = this;
    for (MenuEntry* up = this; up; up = up->parent_)
        up->size_ += added;
    return {};
}

std::shared_ptr<MenuEntry> MenuEntry::take_item(size_t position) {
    auto taken = std::move(items_[position]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
    taken->parent_ = nullptr;
    // The taken subtree's size, itself included, is subtracted from every ancestor up to the root.
    for (MenuEntry* up = this; up; up = up->parent_)
        up->size_ -= taken->size_;
    return taken;
}

bool reaches(const MenuEntry& outer, const MenuEntry& inner) {
    for (const MenuEntry* at = &inner; at; at = at->parent())
        if (at == &outer) return true;
    return false;
}

std::vector<std::shared_ptr<MenuEntry>> entries_with_id(const std::shared_ptr<MenuEntry>& root,
                                                        const std::string& id) {
    std::vector<std::shared_ptr<MenuEntry>> out;
    if (!root) return out;
    // Unlike `find_by_id`, the root itself is a candidate, and every match is collected because
    // the walk never stops early.
    if (root->id == id) out.push_back(root);
    walk_items(*root, [&](const std::shared_ptr<MenuEntry>& item) {
        if (item->id == id) out.push_back(item);
        return false;
    });
    return out;
}

std::shared_ptr<MenuEntry> find_by_id(const MenuEntry& menu, const std::string& id) {
    std::shared_ptr<MenuEntry> found;
    walk_items(menu, [&](const std::shared_ptr<MenuEntry>& item) {
        if (item->id == id) found = item;
        return found != nullptr;
    });
    return found;
}

// Recursive, but a menu is never deeper than host::kMenuDepthLimit.
MenuNode to_menu_node(const MenuEntry& entry) {
    MenuNode node;
    node.kind = node_kind(entry);
    node.id = entry.id;
    node.title = entry.text;
    // Entries that are not predefined always send the Custom action, and only Check entries send a
    // checked state, so `action` or `checked` values on other kinds never reach the backend.
    node.action = entry.kind == ItemKind::Predefined ? entry.action : MenuAction::Custom;
    node.accelerator = entry.accelerator;
    node.enabled = entry.enabled;
    node.checked = entry.kind == ItemKind::Check && entry.checked;
    node.about = entry.about;
    node.icon = entry.icon;
    node.children.reserve(entry.items().size());
    for (const auto& item : entry.items())
        node.children.push_back(to_menu_node(*item));
    return node;
}

host::MenuBar to_menu_bar(const MenuEntry& menu) {
    host::MenuBar bar;
    bar.id = menu.id;
    bar.submenus.reserve(menu.items().size());
    for (const auto& item : menu.items())
        bar.submenus.push_back(to_menu_node(*item));
    return bar;
}

Result<std::shared_ptr<MenuEntry>> menu_from_bar(const host::MenuBar& bar) {
    auto menu = std::make_shared<MenuEntry>(ItemKind::Menu, bar.id);
    std::vector<std::shared_ptr<MenuEntry>> items;
    for (const auto& submenu : bar.submenus) {
        // The bar's submenus sit one level under the menu itself, so their depth starts at 1.
        auto item = entry_from_node(submenu, 1);
        if (!item) return item.error();
        items.push_back(std::move(*item));
    }
    auto added = menu->insert_items(0, items);
    if (!added) return added.error();
    return menu;
}

}  // namespace orvane::shell
