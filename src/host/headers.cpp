/*
 * Keeps header entries in insertion order as name/value pairs, matching names without regard to
 * ASCII case for lookup and replacement.
 */
#include "host/headers.hpp"

#include "base/ascii.hpp"

namespace orvane::host {

bool header_name_equals(std::string_view a, std::string_view b) {
    return equals_ignoring_ascii_case(a, b);
}

std::optional<std::string_view> Headers::get(std::string_view name) const {
    for (const auto& [key, value] : entries_) {
        if (header_name_equals(key, name)) return value;
    }
    return std::nullopt;
}

void Headers::set(std::string_view name, std::string_view value) {
    // Removing every case variant before appending moves the header to the end: setting "Accept"
    // over "accept" and "ACCEPT" leaves a single entry, last in the list.
    std::erase_if(entries_, [&](const Entry& e) { return header_name_equals(e.first, name); });
    add(name, value);
}

void Headers::add(std::string_view name, std::string_view value) {
    // Duplicate names are kept; get returns only the first.
    entries_.emplace_back(std::string(name), std::string(value));
}

}  // namespace orvane::host
