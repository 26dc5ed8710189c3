#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/bridge/channel.hpp"

namespace orvane::shell {

// The page channel of each menu item, by item id: where an activation of the item is reported.
// A channel sends its end marker when it is let go: when another item takes its id, or when
// the web view that gave it goes away. Any thread.
class MenuHandlers {
  public:
    void add(const std::string& item_id, const std::string& webview_label,
             std::shared_ptr<Channel> channel);
    std::shared_ptr<Channel> find(const std::string& item_id) const;
    void release_webview(const std::string& webview_label);
    size_t size() const;

  private:
    struct Handler {
        std::string webview_label;
        std::shared_ptr<Channel> channel;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Handler> handlers_;
};

}  // namespace orvane::shell
