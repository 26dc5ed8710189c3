/*
 * Builds the WebKit context shared by the backend's web views. It sets up a website data manager
 * with persistent folders and an SQLite cookie file, or the engine's defaults when there is no
 * identifier, an optional extra certificate authority, and the custom URI schemes. Each scheme
 * gets a heap SchemeSlot holding its name and the shared Dispatcher. The destructor empties the
 * dispatcher's function, so requests that arrive after the context is gone are finished with an
 * error instead of reaching a dead handler.
 */
#include "host/gtk/web_context.hpp"

namespace orvane::host::gtk {

// Shared with the engine's scheme callbacks, which can outlive this object inside a web view.
struct WebContext::Dispatcher {
    // Emptied by ~WebContext; once it is empty, every later request finishes with an error.
    SchemeDispatch dispatch;
};

namespace {

// User data for one scheme's callback; the engine owns it and deletes it through the destroy
// function given at registration.
struct SchemeSlot {
    std::shared_ptr<WebContext::Dispatcher> dispatcher;
    std::string scheme;
};

std::string join_path(const gchar* base, const std::string& identifier) {
    // A base of "/home/u/.local/share" and an identifier of "app" give
    // "/home/u/.local/share/app/webkit".
    GChars path(g_build_filename(base, identifier.c_str(), "webkit", nullptr));
    return path.get();
}

}  // namespace

WebsiteDataFolders website_data_folders(const std::string& identifier) {
    return {join_path(g_get_user_data_dir(), identifier),
            join_path(g_get_user_cache_dir(), identifier)};
}

static void on_uri_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* slot = static_cast<SchemeSlot*>(data);
    if (slot->dispatcher->dispatch) {
        slot->dispatcher->dispatch(slot->scheme, request);
        return;
    }
    // The request must still be finished even though nobody handles it, so it gets an error.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the application has ended");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

Result<std::unique_ptr<WebContext>> WebContext::create(const std::string& identifier,
                                                       const std::optional<std::string>& ca_file,
                                                       const std::vector<std::string>& schemes,
                                                       SchemeDispatch dispatch) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<WebContext> self(new WebContext());
    if (ca_file) {
        auto trust = CaTrust::load(*ca_file);
        if (!trust) return trust.error();
        self->trust_ = std::move(*trust);
    }
    // An empty identifier keeps the engine's own storage defaults, and no cookie file is set.
    if (identifier.empty()) {
        self->data_manager_ = adopt(webkit_website_data_manager_new(nullptr, nullptr));
    } else {
        auto folders = website_data_folders(identifier);
        self->data_manager_ = adopt(webkit_website_data_manager_new(
            "base-data-directory", folders.data.c_str(), "base-cache-directory",
            folders.cache.c_str(), nullptr));
        GChars cookies(g_build_filename(folders.data.c_str(), "cookies.sqlite", nullptr));
        webkit_cookie_manager_set_persistent_storage(
            webkit_website_data_manager_get_cookie_manager(self->data_manager_.get()),
            cookies.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    self->context_ =
        adopt(webkit_web_context_new_with_website_data_manager(self->data_manager_.get()));

    // The dispatcher is created before any scheme is registered, so every slot shares this one
    // instance.
    self->dispatcher_ = std::make_shared<Dispatcher>(Dispatcher{std::move(dispatch)});
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(self->context_.get());
    for (const auto& scheme : schemes) {
        webkit_web_context_register_uri_scheme(
            self->context_.get(), scheme.c_str(), on_uri_scheme_request,
            new SchemeSlot{self->dispatcher_, scheme},
            [](gpointer slot) { delete static_cast<SchemeSlot*>(slot); });
        // Otherwise an https page's fetch to the scheme is blocked as mixed content. The
        // engine needs no CORS registration: the handler's own headers decide what the page
        // may read.
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    }
    return self;
}

WebContext::~WebContext() {
    // dispatcher_ is null when create returned early, before making it, because the authority file
    // could not be loaded.
    if (dispatcher_) dispatcher_->dispatch = nullptr;
}

bool WebContext::accept_certificate(const std::string& failing_uri, GTlsCertificate* certificate) {
    // With no extra authority, every certificate failure is refused.
    if (!trust_) return false;
    auto host = trust_->vouched_host(failing_uri, certificate);
    // Once allowed, a host that fails again presents some other certificate: refuse it rather
    // than reload for ever.
    if (!host || allowed_hosts_.count(*host)) return false;
    webkit_web_context_allow_tls_certificate_for_host(context_.get(), certificate, host->c_str());
    // Kept for the context's lifetime, so a host is allowed at most once.
    allowed_hosts_.insert(*host);
    return true;
}

}  // namespace orvane::host::gtk
