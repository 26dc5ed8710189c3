#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/bridge/channel.hpp"

namespace orvane::shell {

// The page channel of each menu item, by item id: where an activation of the item is reported,
// to the document that gave the channel only. A channel sends its end marker when it is let go:
// when another item takes its id, or when its document or web view goes away. Any thread.
class MenuHandlers {
  public:
    void add(const std::string& item_id, std::shared_ptr<Channel> channel);
    std::shared_ptr<Channel> find(const std::string& item_id) const;
    // Lets go of the channels of the documents that have gone.
    void release(const GoneDocuments& gone);
    size_t size() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Channel>> handlers_;
};

}  // namespace orvane::shell
