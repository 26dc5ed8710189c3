/*
 * Keeps per-web-view tables that map resource ids to shared resources, and map each resource
 * object back to its first id, with every operation under the table's mutex. add and id_or_add
 * both hand off to add_locked, which picks the next free non-zero id. close removes an entry and
 * lets the resource die after the lock is released. ResourceTables maps web-view labels to tables,
 * creating them only through table() and dropping them through release().
 */
#include "shell/services/resource_table.hpp"

namespace orvane::shell {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    return add_locked(std::move(resource));
}

ResourceId ResourceTable::id_or_add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    auto held = ids_.find(resource.get());
    if (held != ids_.end()) return held->second;
    return add_locked(std::move(resource));
}

ResourceId ResourceTable::add_locked(std::shared_ptr<Resource> resource) {
    // Zero is never handed out and a held id is skipped: with next_ at 4294967295 that id is
    // returned and next_ wraps to 0, so the next call moves on to 1, or to 2 if 1 is still held.
    while (next_ == 0 || resources_.count(next_))
        ++next_;
    ResourceId id = next_++;
    // emplace leaves an existing entry alone, so an object added twice keeps its first id in ids_.
    ids_.emplace(resource.get(), id);
    resources_.emplace(id, std::move(resource));
    return id;
}

std::shared_ptr<Resource> ResourceTable::get(ResourceId id) const {
    std::lock_guard lock(mutex_);
    auto it = resources_.find(id);
    return it == resources_.end() ? nullptr : it->second;
}

bool ResourceTable::close(ResourceId id) {
    std::shared_ptr<Resource> released;
    {
        std::lock_guard lock(mutex_);
        auto it = resources_.find(id);
        if (it == resources_.end()) return false;
        released = std::move(it->second);
        resources_.erase(it);
        auto named = ids_.find(released.get());
        // Only closing the id recorded in ids_ unlinks the object there; closing a later id of the
        // same object leaves that link.
        if (named != ids_.end() && named->second == id) ids_.erase(named);
    }
    // The resource is destroyed here, outside the lock, in case its destructor reaches back.
    return true;
}

size_t ResourceTable::size() const {
    std::lock_guard lock(mutex_);
    return resources_.size();
}

std::string invalid_resource_message(ResourceId id) {
    return "The resource id " + std::to_string(id) + " is invalid.";
}

std::shared_ptr<ResourceTable> ResourceTables::table(const std::string& webview_label) {
    std::lock_guard lock(mutex_);
    auto& table = tables_[webview_label];
    if (!table) table = std::make_shared<ResourceTable>();
    return table;
}

std::shared_ptr<ResourceTable> ResourceTables::find(const std::string& webview_label) const {
    std::lock_guard lock(mutex_);
    auto it = tables_.find(webview_label);
    return it == tables_.end() ? nullptr : it->second;
}

void ResourceTables::release(const std::string& webview_label) {
    std::shared_ptr<ResourceTable> released;
    {
        std::lock_guard lock(mutex_);
        auto it = tables_.find(webview_label);
        if (it == tables_.end()) return;
        released = std::move(it->second);
        tables_.erase(it);
    }
}

}  // namespace orvane::shell
