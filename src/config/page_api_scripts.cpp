#include "config/page_api_scripts.hpp"

namespace orvane::config {

// TODO(lead): answer the embedded bundles of src/config/page_api/ once they are in
// (orvane::config::embedded::<stem>_js).
PageApiScripts page_api_scripts() {
    return {std::string_view(""), std::string_view(""), std::string_view(""), std::string_view("")};
}

}  // namespace orvane::config
