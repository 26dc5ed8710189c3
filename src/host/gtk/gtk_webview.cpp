/*
 * Wraps a WebKit web view for the host. The constructor fills a content manager for this view
 * alone with the page scripts and, when the backend names a message handler, registers that
 * handler. It then creates the view on the backend's web context and connects its signals with
 * `this` as user data. The static handlers turn navigation decisions, load stages, certificate
 * failures and script messages into calls on the backend's event sink. Scripts evaluated before
 * `load_initial` are queued and run right after the first load starts. The destructor disconnects
 * every handler bound to `this` and clears the back-pointer that `from` reads.
 */
#include "host/gtk/gtk_webview.hpp"

#include "host/gtk/gtk_backend_impl.hpp"
#include "host/gtk/scheme_request.hpp"

#include <utility>
#include <vector>

namespace orvane::host::gtk {

namespace {

// The key under which the engine view carries a pointer back to its host. The constructor sets it,
// the destructor clears it and `from` reads it.
constexpr const char* kHostWebviewKey = "orvane-host-webview";

// A null-terminated array of the patterns, pointing into `patterns`.
std::vector<const gchar*> pattern_array(const std::vector<std::string>& patterns) {
    // The pointers are valid only while `patterns` lives unchanged. For example, {"a", "b"} gives
    // three entries, the last one null, which ends the list for the engine.
    std::vector<const gchar*> array;
    for (const auto& pattern : patterns)
        array.push_back(pattern.c_str());
    array.push_back(nullptr);
    return array;
}

// Adds one script that runs at document start. It runs in the top frame only or in every frame,
// and in the default world unless a world is named.
void add_user_script(WebKitUserContentManager* content, const PageScript& script) {
    // The engine reads an empty allow list as "every document": a script for no document is
    // left out instead.
    if (script.allow && script.allow->empty()) return;
    // With no allow list the vector stays empty and is never used: null is passed instead, which
    // puts no limit on the documents.
    auto allow = script.allow ? pattern_array(*script.allow) : std::vector<const gchar*>{};
    auto block = pattern_array(script.block);
    auto frames = script.main_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                         : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    const gchar* const* allow_list = script.allow ? allow.data() : nullptr;
    // An empty block list is passed as null, not as an array holding only the terminator.
    const gchar* const* block_list = script.block.empty() ? nullptr : block.data();
    WebKitUserScript* user_script =
        script.world.empty()
            ? webkit_user_script_new(script.text.c_str(), frames,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list,
                                     block_list)
            : webkit_user_script_new_for_world(script.text.c_str(), frames,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                               script.world.c_str(), allow_list, block_list);
    // The manager holds its own reference to the script, so ours is dropped right after adding it.
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
}

}  // namespace

GtkHostWebview::GtkHostWebview(GtkBackend& backend, const WindowAttributes& attributes)
    : backend_(backend),
      label_(attributes.label),
      message_handler_(backend.message_handler()),
      content_(adopt(webkit_user_content_manager_new())),
      initial_url_(attributes.url) {
    // The manager is filled before the view is created with it, so the first document already gets
    // every script.
    for (const auto& script : attributes.scripts)
        add_user_script(content_.get(), script);
    // An empty handler name means no message channel: nothing is registered and no message signal
    // is connected.
    if (!message_handler_.empty()) {
        const std::string& world = backend.message_world();
        if (world.empty())
            webkit_user_content_manager_register_script_message_handler(content_.get(),
                                                                        message_handler_.c_str());
        else
            webkit_user_content_manager_register_script_message_handler_in_world(
                content_.get(), message_handler_.c_str(), world.c_str());
        // The detail after "::" limits the connection to messages posted to this one handler.
        std::string signal = "script-message-received::" + message_handler_;
        g_signal_connect(content_.get(), signal.c_str(), G_CALLBACK(on_script_message_received),
                         this);
    }

    auto settings = adopt(webkit_settings_new());
    // A document left for another is gone for good, and what the bridge held for it with it: one
    // kept in the page cache would come back with its listeners but without the bridge's records.
    webkit_settings_set_enable_page_cache(settings.get(), FALSE);
    // Without a user agent in the attributes, the engine's default stays.
    if (attributes.user_agent)
        webkit_settings_set_user_agent(settings.get(), attributes.user_agent->c_str());

    // A new widget is floating: the sink makes the reference ours.
    view_ = GRef<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", backend.web_context().get(), "user-content-manager",
        content_.get(), "settings", settings.get(), nullptr))));
    // Lets `from` find this host when it is given only the engine view.
    g_object_set_data(G_OBJECT(view_.get()), kHostWebviewKey, this);
    g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_.get(), "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_.get(), "load-failed-with-tls-errors",
                     G_CALLBACK(on_load_failed_with_tls_errors), this);
}

// Handlers are disconnected first, so no signal raised during teardown reaches a freed host.
// Clearing the key makes `from` return null for a view that outlives this object.
GtkHostWebview::~GtkHostWebview() {
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    g_signal_handlers_disconnect_by_data(content_.get(), this);
    g_object_set_data(G_OBJECT(view_.get()), kHostWebviewKey, nullptr);
}

// Returns null for a null view and for any view whose key was never set or has been cleared.
GtkHostWebview* GtkHostWebview::from(WebKitWebView* view) {
    if (!view) return nullptr;
    return static_cast<GtkHostWebview*>(g_object_get_data(G_OBJECT(view), kHostWebviewKey));
}

void GtkHostWebview::load(const std::string& url) {
    webkit_web_view_load_uri(view_.get(), url.c_str());
}

void GtkHostWebview::load_initial() {
    // `std::exchange` empties `initial_url_` before loading, so a second call returns early and
    // `evaluate_script` stops queueing from here on.
    auto url = std::exchange(initial_url_, std::nullopt);
    if (!url) return;
    load(*url);
    // Queued scripts run in the order they were asked for, after the load has been started, and
    // then the queue is left empty.
    for (const auto& script : std::exchange(before_load_, {}))
        (void)evaluate_script(script);
}

std::string GtkHostWebview::url() {
    return to_string(webkit_web_view_get_uri(view_.get()));
}

// Until the first load starts, the script is only queued and success is returned. After that it
// goes to the engine with its length, with no world, no cancellable and no callback. Its result
// and any exception are therefore dropped, and the call always reports success.
Status GtkHostWebview::evaluate_script(const std::string& script) {
    if (initial_url_) {
        before_load_.push_back(script);
        return {};
    }
    webkit_web_view_evaluate_javascript(view_.get(), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return {};
}

// Gives the view's offset inside its toplevel window, in physical pixels. For example, (10, 20)
// points at scale 2 gives (20, 40). It fails when the view is not in a toplevel window or the
// translation fails.
Result<PhysicalPosition> GtkHostWebview::position() {
    GtkWidget* widget = GTK_WIDGET(view_.get());
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    int x = 0, y = 0;
    if (!gtk_widget_is_toplevel(toplevel) ||
        !gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y))
        return Error{"the web view is not shown in a window"};
    int scale = gtk_widget_get_scale_factor(widget);
    return PhysicalPosition{x * scale, y * scale};
}

// The allocated size times the scale factor. For example, 800x600 at scale 2 gives 1600x1200.
Result<PhysicalSize> GtkHostWebview::size() {
    GtkWidget* widget = GTK_WIDGET(view_.get());
    int scale = gtk_widget_get_scale_factor(widget);
    return PhysicalSize{static_cast<uint32_t>(gtk_widget_get_allocated_width(widget) * scale),
                        static_cast<uint32_t>(gtk_widget_get_allocated_height(widget) * scale)};
}

void GtkHostWebview::scheme_request(const std::string& scheme, WebKitURISchemeRequest* request) {
    // The responder is moved into the event, so the core answers the request through it. Reading
    // the request and responding both go through the backend's queue.
    auto responder = make_scheme_responder(request, backend_.queue());
    backend_.events()->on_scheme_request(
        *this, scheme, read_scheme_request(request, backend_.queue()), std::move(responder));
}

gboolean GtkHostWebview::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer self) {
    // Only navigation actions go to the core. Other decision types get FALSE, which leaves them to
    // the engine's default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* host = static_cast<GtkHostWebview*>(self);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    std::string url = to_string(webkit_uri_request_get_uri(request));
    // Allowed by the core: FALSE lets the engine go on as usual. Refused: the navigation is
    // ignored, and TRUE stops further handling.
    if (host->backend_.events()->on_navigation(*host, url)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void GtkHostWebview::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* host = static_cast<GtkHostWebview*>(self);
    if (event == WEBKIT_LOAD_STARTED) {
        host->backend_.events()->on_page_load(*host, PageLoadEvent::Started);
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        // A new document number is taken from the backend before Committed is reported, so
        // `document()` already names the new page in that event.
        host->document_ = host->backend_.next_document();
        host->backend_.events()->on_page_load(*host, PageLoadEvent::Committed);
    } else if (event == WEBKIT_LOAD_FINISHED && !std::exchange(host->retrying_certificate_, false))
        host->backend_.events()->on_page_load(*host, PageLoadEvent::Finished);
}

gboolean GtkHostWebview::on_load_failed_with_tls_errors(WebKitWebView* view, gchar* failing_uri,
                                                        GTlsCertificate* certificate,
                                                        GTlsCertificateFlags, gpointer self) {
    auto* host = static_cast<GtkHostWebview*>(self);
    // Without an address, or when the web context refuses the certificate, FALSE leaves the
    // failure to the engine's own handling.
    if (!failing_uri || !host->backend_.web_context().accept_certificate(failing_uri, certificate))
        return FALSE;
    // The flag is set before the load is restarted, so the finish that follows is not reported.
    // TRUE stops the engine's own handling of the failure.
    host->retrying_certificate_ = true;
    webkit_web_view_load_uri(view, failing_uri);
    return TRUE;
}

void GtkHostWebview::on_script_message_received(WebKitUserContentManager*,
                                                WebKitJavascriptResult* message, gpointer self) {
    auto* host = static_cast<GtkHostWebview*>(self);
    JSCValue* value = webkit_javascript_result_get_js_value(message);
    if (!jsc_value_is_string(value)) return;  // the handler takes strings only
    // `jsc_value_to_string` returns a newly allocated string, which `GChars` frees once it has
    // been copied into the event.
    GChars text(jsc_value_to_string(value));
    host->backend_.events()->on_script_message(*host, host->message_handler_,
                                               to_string(text.get()));
}

}  // namespace orvane::host::gtk
