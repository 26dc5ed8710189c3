/*
 * Copies the ORVANE_ macros into the content address, identifier and update key; update_endpoints
 * stays absent and version keeps its default.
 */
#include "config/builtin_values.hpp"

namespace orvane::config {

BuiltinValues builtin_values() {
    BuiltinValues values;
    values.content_address = ORVANE_CONTENT_ADDRESS;
    values.identifier = ORVANE_IDENTIFIER;
    values.update_pubkey = ORVANE_UPDATE_PUBKEY;
    return values;
}

}  // namespace orvane::config
