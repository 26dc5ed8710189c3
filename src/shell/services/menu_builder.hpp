#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "host/app.hpp"
#include "shell/bridge/channel.hpp"
#include "shell/services/menu_entry.hpp"
#include "shell/services/menu_options.hpp"

namespace orvane::shell {

inline constexpr const char kUnexpectedMenuKind[] = "Unexpected menu kind";
inline constexpr const char kPredefinedItemRequired[] =
    "the `item` option is required for a `Predefined` menu item";

// Where a page's channels go: its application, document and channel data queues.
struct ChannelOrigin {
    std::weak_ptr<host::App> app;
    PageDocument document;
    std::shared_ptr<ChannelDataQueues> queues;
};

// Makes model entries from options read off one call, for the page that made the call: item
// references are looked up in its resource table, fresh ids come from the application's counter.
// The handler channels of the new items are collected, to be kept once the call succeeds.
class MenuBuilder {
  public:
    MenuBuilder(host::MenuIdCounter& ids, std::shared_ptr<ResourceTable> table,
                ChannelOrigin origin);

    // A new entry; `handler` is the channel its activations go to, if any.
    Result<std::shared_ptr<MenuEntry>> build(const ItemOptions& options,
                                             std::shared_ptr<Channel> handler);
    // The elements of `items`: existing entries (a menu is never an element) or new ones.
    Result<std::vector<std::shared_ptr<MenuEntry>>> entries(const std::vector<ItemEntry>& items);

    using Handlers = std::vector<std::pair<std::string, std::shared_ptr<Channel>>>;
    Handlers take_handlers() { return std::move(handlers_); }

  private:
    Result<std::shared_ptr<MenuEntry>> existing(const ItemRef& ref) const;
    Result<std::shared_ptr<MenuEntry>> build_new(const ItemOptions& options);
    Status fill_item(MenuEntry& entry, const ItemOptions& options);
    Status fill_predefined(MenuEntry& entry, const ItemOptions& options);

    host::MenuIdCounter& ids_;
    std::shared_ptr<ResourceTable> table_;
    ChannelOrigin origin_;
    Handlers handlers_;
};

}  // namespace orvane::shell
