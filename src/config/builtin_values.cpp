#include "config/builtin_values.hpp"

namespace orvane::config {

BuiltinValues builtin_values() {
    BuiltinValues values;
    values.content_address = ORVANE_CONTENT_ADDRESS;
    values.identifier = ORVANE_IDENTIFIER;
    values.update_pubkey = ORVANE_UPDATE_PUBKEY;
    std::string origin = values.content_address;
    if (!origin.empty() && origin.back() == '/') origin.pop_back();
    values.update_endpoints = {origin + "/downloads/latest.json"};
    return values;
}

}  // namespace orvane::config
