#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::config {

// Values a command may be limited to (allow) or kept from (deny).
struct CommandScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

// A lock-guarded map in which commands may keep what they derive from a scope. It moves with
// its owner; the lock stays where it was made.
class StateStore {
  public:
    StateStore() : shared_(std::make_unique<Shared>()) {}

    size_t size() const {
        std::lock_guard lock(shared_->lock);
        return shared_->values.size();
    }

  private:
    struct Shared {
        mutable std::mutex lock;
        std::unordered_map<std::string, nlohmann::json> values;
    };
    std::unique_ptr<Shared> shared_;
};

}  // namespace orvane::config
