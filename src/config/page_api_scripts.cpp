/*
 * Returns the four embedded page API bundles as one array, in injection order.
 */
#include "config/page_api_scripts.hpp"

#include "config/page_api/page_api_bundles.hpp"

namespace orvane::config {

PageApiScripts page_api_scripts() {
    return {embedded::core_api_js, embedded::notification_api_js, embedded::updater_api_js,
            embedded::window_state_api_js};
}

}  // namespace orvane::config
