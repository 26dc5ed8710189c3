/*
 * Keeps one page channel per menu item id behind a mutex; adding a channel for an id that already
 * has one replaces the old channel.
 */
#include "shell/services/menu_handlers.hpp"

#include "base/take_where.hpp"

namespace orvane::shell {

void MenuHandlers::add(const std::string& item_id, std::shared_ptr<Channel> channel) {
    std::shared_ptr<Channel> replaced;
    {
        std::lock_guard lock(mutex_);
        replaced = std::exchange(handlers_[item_id], std::move(channel));
    }
    // A channel let go here sends its end marker outside the lock.
}

std::shared_ptr<Channel> MenuHandlers::find(const std::string& item_id) const {
    std::lock_guard lock(mutex_);
    auto it = handlers_.find(item_id);
    return it == handlers_.end() ? nullptr : it->second;
}

void MenuHandlers::release(const GoneDocuments& gone) {
    std::vector<std::shared_ptr<Channel>> released;
    {
        std::lock_guard lock(mutex_);
        // The channels taken out are held in `released`, so their end markers are sent after the
        // lock is dropped, when this scope ends.
        released = take_where(handlers_,
                              [&](const auto& entry) { return gone(entry.second->document()); });
    }
}

size_t MenuHandlers::size() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
}

}  // namespace orvane::shell
