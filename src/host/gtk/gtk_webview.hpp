#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "host/gobject_ref.hpp"
#include "host/webview.hpp"
#include "host/window_attributes.hpp"

namespace orvane::host::gtk {

class GtkBackend;

// A WebKitWebView with its own content manager: the page scripts, the message handler, the
// user agent, and the navigation, load and certificate signals routed to the core.
class GtkHostWebview : public Webview {
  public:
    GtkHostWebview(GtkBackend& backend, const WindowAttributes& attributes);
    ~GtkHostWebview() override;
    GtkHostWebview(const GtkHostWebview&) = delete;
    GtkHostWebview& operator=(const GtkHostWebview&) = delete;

    const std::string& label() const override { return label_; }
    const std::string& window_label() const override { return label_; }
    std::string url() override;
    uint64_t document() const override { return document_; }
    Status evaluate_script(const std::string& script) override;
    Result<PhysicalPosition> position() override;
    Result<PhysicalSize> size() override;

    WebKitWebView* view() const { return view_.get(); }
    void load(const std::string& url);
    // Starts loading the address the web view was made for; once.
    void load_initial();
    // The host web view behind an engine web view, if it is one of ours.
    static GtkHostWebview* from(WebKitWebView* view);
    void scheme_request(const std::string& scheme, WebKitURISchemeRequest* request);

  private:
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean on_load_failed_with_tls_errors(WebKitWebView* view, gchar* failing_uri,
                                                   GTlsCertificate* certificate,
                                                   GTlsCertificateFlags errors, gpointer self);
    static void on_script_message_received(WebKitUserContentManager* manager,
                                           WebKitJavascriptResult* message, gpointer self);

    GtkBackend& backend_;
    std::string label_;
    std::string message_handler_;
    GRef<WebKitUserContentManager> content_;
    GRef<WebKitWebView> view_;
    std::optional<std::string> initial_url_;
    // Scripts asked for before the first load started, run once it has: run before, they would
    // start the engine for the empty document the load replaces, and hold the load up.
    std::vector<std::string> before_load_;
    // A load failed on its certificate and was started again: its own finish is not a page load.
    bool retrying_certificate_ = false;
    std::atomic<uint64_t> document_{0};
};

}  // namespace orvane::host::gtk
