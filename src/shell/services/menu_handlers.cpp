#include "shell/services/menu_handlers.hpp"

#include "base/take_where.hpp"

namespace orvane::shell {

void MenuHandlers::add(const std::string& item_id, const std::string& webview_label,
                       std::shared_ptr<Channel> channel) {
    Handler replaced;
    {
        std::lock_guard lock(mutex_);
        auto& slot = handlers_[item_id];
        replaced = std::exchange(slot, Handler{webview_label, std::move(channel)});
    }
    // A channel let go here sends its end marker outside the lock.
}

std::shared_ptr<Channel> MenuHandlers::find(const std::string& item_id) const {
    std::lock_guard lock(mutex_);
    auto it = handlers_.find(item_id);
    return it == handlers_.end() ? nullptr : it->second.channel;
}

void MenuHandlers::release_webview(const std::string& webview_label) {
    release_where([&](const Handler& handler) { return handler.webview_label == webview_label; });
}

void MenuHandlers::release_other_documents(const std::string& webview_label, uint64_t current) {
    release_where([&](const Handler& handler) {
        return handler.webview_label == webview_label &&
               handler.channel->document().load != current;
    });
}

template <class Gone>
void MenuHandlers::release_where(Gone gone) {
    std::vector<Handler> released;
    {
        std::lock_guard lock(mutex_);
        released = take_where(handlers_, [&](const auto& entry) { return gone(entry.second); });
    }
}

size_t MenuHandlers::size() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
}

}  // namespace orvane::shell
