#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::host {

// HTTP-style header list: names compare without regard to ASCII case, values are bytes.
class Headers {
  public:
    using Entry = std::pair<std::string, std::string>;

    Headers() = default;
    Headers(std::initializer_list<Entry> entries) : entries_(entries) {}

    // The first value under the name, if any.
    std::optional<std::string_view> get(std::string_view name) const;
    // Replaces every entry of the name by one.
    void set(std::string_view name, std::string_view value);
    void add(std::string_view name, std::string_view value);

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

  private:
    std::vector<Entry> entries_;
};

bool header_name_equals(std::string_view a, std::string_view b);

}  // namespace orvane::host
