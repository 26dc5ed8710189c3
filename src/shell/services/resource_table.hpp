#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvane::shell {

using ResourceId = uint32_t;

// An object that a page made and names by its resource id: an image, a menu, a menu item.
class Resource {
  public:
    virtual ~Resource() = default;
};

// The resources of one web view. Any thread. Found by id and by object in constant time, so
// that a call which names many resources costs no more for all the others a page holds.
class ResourceTable {
  public:
    // `first_id` lets a test start near the end of the id range.
    explicit ResourceTable(ResourceId first_id = 1) : next_(first_id) {}

    // Ids start at 1 and grow; after a wrap, ids still held are skipped, so two live resources
    // never share one. (Memory runs out long before 2^32 live entries.)
    ResourceId add(std::shared_ptr<Resource> resource);
    // The id the resource is held under, adding it when it is not held: an object reached
    // through another (a menu's items) keeps one id however often a page asks for it.
    ResourceId id_or_add(std::shared_ptr<Resource> resource);
    std::shared_ptr<Resource> get(ResourceId id) const;
    // The resource when it is there and of type T.
    template <class T>
    std::shared_ptr<T> get_as(ResourceId id) const {
        return std::dynamic_pointer_cast<T>(get(id));
    }
    // False when the id names nothing.
    bool close(ResourceId id);
    size_t size() const;

  private:
    ResourceId add_locked(std::shared_ptr<Resource> resource);

    mutable std::mutex mutex_;
    std::unordered_map<ResourceId, std::shared_ptr<Resource>> resources_;
    std::unordered_map<const Resource*, ResourceId> ids_;  // the first id each object was given
    ResourceId next_;
};

// "The resource id N is invalid."
std::string invalid_resource_message(ResourceId id);

// The resource tables of all web views, by web-view label. Any thread.
class ResourceTables {
  public:
    // The web view's table, made on first use: for adding.
    std::shared_ptr<ResourceTable> table(const std::string& webview_label);
    // The web view's table if it has one: for looking up, so that a late call from a web view
    // that is gone leaves nothing behind.
    std::shared_ptr<ResourceTable> find(const std::string& webview_label) const;
    // The resource of that id in the web view's table when it is there and of type T.
    template <class T>
    std::shared_ptr<T> get_as(const std::string& webview_label, ResourceId id) const {
        auto found = find(webview_label);
        return found ? found->get_as<T>(id) : nullptr;
    }
    // Drops the web view's table and with it every resource it held.
    void release(const std::string& webview_label);

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<ResourceTable>, std::less<>> tables_;
};

}  // namespace orvane::shell
