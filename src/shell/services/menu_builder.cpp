/*
 * Turns the item options read from one call into menu model entries, building nested items depth
 * first. `entries` sends each element either to `existing`, which looks the referenced entry up in
 * the page's resource table, or to `build_new`, which opens the item's handler channel and calls
 * `build`. `build` in turn calls `entries` for a menu's or submenu's items before the entry itself
 * is made. The handlers of every built entry collect in `handlers_` across the whole tree until
 * `take_handlers` moves them out.
 */
#include "shell/services/menu_builder.hpp"

#include "shell/menu/predefined_item.hpp"
#include "shell/services/accelerator.hpp"

namespace orvane::shell {

MenuBuilder::MenuBuilder(host::MenuIdCounter& ids, std::shared_ptr<ResourceTable> table,
                         ChannelOrigin origin)
    : ids_(ids), table_(std::move(table)), origin_(std::move(origin)) {}

Result<std::shared_ptr<MenuEntry>> MenuBuilder::build(const ItemOptions& options,
                                                      std::shared_ptr<Channel> handler) {
    std::vector<std::shared_ptr<MenuEntry>> items;
    // Child items are built before their parent exists, so a failure among them leaves no parent
    // entry behind.
    if (options.kind == ItemKind::Menu || options.kind == ItemKind::Submenu) {
        auto made = entries(options.items);
        if (!made) return made.error();
        items = std::move(*made);
    }
    if (options.kind == ItemKind::Predefined && !options.item)
        return Error{kPredefinedItemRequired};
    // A predefined item is the system's: it has no id of the page's choosing.
    std::string id =
        options.id && options.kind != ItemKind::Predefined ? *options.id : ids_.fresh();
    auto entry = std::make_shared<MenuEntry>(options.kind, std::move(id));
    // Should the call fail after this, the entry goes and its items are free again.
    auto added = entry->insert_items(0, items);
    if (!added) return added.error();
    auto filled = options.kind == ItemKind::Predefined ? fill_predefined(*entry, options)
                                                       : fill_item(*entry, options);
    if (!filled) return filled.error();
    // A handler is recorded only after its entry is filled, so an entry that failed to fill adds
    // none.
    if (handler) handlers_.emplace_back(entry->id, std::move(handler));
    return entry;
}

Status MenuBuilder::fill_item(MenuEntry& entry, const ItemOptions& options) {
    // Options that were not given fall back to an empty text, enabled and unchecked.
    entry.text = options.text.value_or("");
    entry.enabled = options.enabled.value_or(true);
    entry.checked = options.checked.value_or(false);
    if (options.accelerator) {
        auto accelerator = parse_accelerator(*options.accelerator);
        if (!accelerator) return accelerator.error();
        entry.accelerator = std::move(*accelerator);
    }
    if (options.icon) {
        auto icon = resolve_icon(*options.icon, table_.get());
        if (!icon) return icon.error();
        entry.icon = std::move(*icon);
    }
    return {};
}

Status MenuBuilder::fill_predefined(MenuEntry& entry, const ItemOptions& options) {
    const PredefinedChoice& choice = *options.item;
    entry.action = choice.action;
    entry.about = choice.about;
    if (entry.about && choice.about_icon) {
        auto icon = resolve_icon(*choice.about_icon, table_.get());
        if (!icon) return icon.error();
        entry.about->icon = std::move(*icon);
    }
    auto look = predefined_look(entry.action, entry.about);
    // Text given by the caller overrides the predefined title, but the accelerator always comes
    // from the predefined look.
    entry.text = options.text.value_or(look.title);
    entry.accelerator = std::move(look.accelerator);
    return {};
}

Result<std::shared_ptr<MenuEntry>> MenuBuilder::existing(const ItemRef& ref) const {
    // Without a resource table no reference can resolve, so every reference fails as an invalid
    // resource.
    auto entry = table_ ? table_->get_as<MenuEntry>(ref.rid) : nullptr;
    if (!entry) return Error{invalid_resource_message(ref.rid)};
    // The stored kind must equal the kind named in the reference, and a top-level Menu can never
    // be an element of another menu.
    if (entry->kind != ref.kind || ref.kind == ItemKind::Menu) return Error{kUnexpectedMenuKind};
    return entry;
}

Result<std::shared_ptr<MenuEntry>> MenuBuilder::build_new(const ItemOptions& options) {
    std::shared_ptr<Channel> handler;
    if (options.handler) {
        // The channel is opened before the entry is built; if `build` then fails, this channel is
        // not recorded in `handlers_`.
        auto channel =
            Channel::from_argument(origin_.app, origin_.document, *options.handler, origin_.queues);
        if (!channel) return channel.error();
        handler = std::move(*channel);
    }
    return build(options, std::move(handler));
}

Result<std::vector<std::shared_ptr<MenuEntry>>> MenuBuilder::entries(
    const std::vector<ItemEntry>& items) {
    std::vector<std::shared_ptr<MenuEntry>> out;
    out.reserve(items.size());
    for (const auto& item : items) {
        auto entry = std::holds_alternative<ItemRef>(item.value)
                         ? existing(std::get<ItemRef>(item.value))
                         : build_new(std::get<ItemOptions>(item.value));
        if (!entry) return entry.error();
        out.push_back(std::move(*entry));
    }
    return out;
}

}  // namespace orvane::shell
