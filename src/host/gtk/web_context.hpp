#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "host/gobject_ref.hpp"
#include "host/gtk/tls_trust.hpp"

namespace orvane::host::gtk {

// Where the engine keeps website data: explicit, persistent folders of the application.
struct WebsiteDataFolders {
    std::string data;   // $XDG_DATA_HOME/<identifier>/webkit
    std::string cache;  // $XDG_CACHE_HOME/<identifier>/webkit
};
WebsiteDataFolders website_data_folders(const std::string& identifier);

// The web context every web view of the backend shares: persistent website data, the custom
// schemes, and the optional extra certificate authority.
class WebContext {
  public:
    using SchemeDispatch =
        std::function<void(const std::string& scheme, WebKitURISchemeRequest* request)>;

    static Result<std::unique_ptr<WebContext>> create(const std::string& identifier,
                                                      const std::optional<std::string>& ca_file,
                                                      const std::vector<std::string>& schemes,
                                                      SchemeDispatch dispatch);
    ~WebContext();
    WebContext(const WebContext&) = delete;
    WebContext& operator=(const WebContext&) = delete;

    WebKitWebContext* get() const { return context_.get(); }

    // A main-resource load failed on its certificate. When the extra authority vouches for the
    // certificate and the host, the certificate is allowed for that host and true is returned:
    // the caller loads the address again. Anything else is refused.
    bool accept_certificate(const std::string& failing_uri, GTlsCertificate* certificate);

    // Shared with the engine's scheme callbacks; public so they can name it.
    struct Dispatcher;

  private:
    WebContext() = default;

    GRef<WebKitWebsiteDataManager> data_manager_;
    GRef<WebKitWebContext> context_;
    std::optional<CaTrust> trust_;
    std::set<std::string> allowed_hosts_;
    std::shared_ptr<Dispatcher> dispatcher_;
};

}  // namespace orvane::host::gtk
