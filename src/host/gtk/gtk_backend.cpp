#include "host/gtk/gtk_backend.hpp"

#include <glib-unix.h>

#include <csignal>
#include <mutex>

#include "host/gtk/gtk_backend_impl.hpp"
#include "host/gtk/gtk_window.hpp"
#include "host/gtk/monitors.hpp"
#include "host/gtk/single_instance.hpp"

namespace orvane::host::gtk {

std::unique_ptr<Backend> make_gtk_backend(GtkBackendOptions options) {
    return std::make_unique<GtkBackend>(std::move(options));
}

GtkBackend::GtkBackend(GtkBackendOptions options) : options_(std::move(options)) {
    if (options_.application_name) {
        // GLib keeps the first name it is given and warns about any later one.
        static std::once_flag named;
        std::call_once(named, [&] { g_set_application_name(options_.application_name->c_str()); });
    }
    make_application();
    // The instance registers on the session bus before the first load: the connection is made
    // now, on GIO's worker thread, while the application is built, and the registration
    // finds it ready. Until then the pending request holds it.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus_connected, nullptr);
}

void GtkBackend::on_bus_connected(GObject*, GAsyncResult* result, gpointer) {
    // By now the application holds the connection, if it registered.
    auto bus = adopt(g_bus_get_finish(result, nullptr));
}

void GtkBackend::make_application() {
    if (application_) g_signal_handlers_disconnect_by_data(application_.get(), this);
    const char* id = g_application_id_is_valid(options_.identifier.c_str())
                         ? options_.identifier.c_str()
                         : nullptr;
    application_ =
        adopt(gtk_application_new(id, id ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE));
    g_object_set(application_.get(), "register-session", TRUE, nullptr);
    g_signal_connect(application_.get(), "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(application_.get(), "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(application_.get(), "query-end", G_CALLBACK(on_query_end), this);
}

std::optional<int> GtkBackend::register_instance() {
    for (int attempt = 1;; ++attempt) {
        GApplication* application = G_APPLICATION(application_.get());
        GErrorSlot error;
        std::string failure;
        if (g_application_register(application, nullptr, error.out())) {
            if (!g_application_get_is_remote(application)) return std::nullopt;
            if (hand_over_activation(application) == HandOver::Delivered) return 0;
            failure = "the running instance is gone";
        } else if (!instance_gone(error.get())) {
            // The running instance is there but does not answer: nothing to take over.
            g_printerr("Failed to register: %s\n", error.message().c_str());
            return 1;
        } else {
            failure = error.message();
        }
        if (attempt == kRegisterAttempts) {
            g_printerr("Failed to register: %s\n", failure.c_str());
            return 1;
        }
        // Killed, the instance still owns the name for a moment: once the bus has seen it go,
        // this launch becomes the instance, or hands over to whoever was quicker.
        if (auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)))
            wait_for_name_release(bus.get(), options_.identifier, kNameReleaseWait);
        // A GApplication registers once; the next attempt needs a fresh one.
        make_application();
    }
}

GtkBackend::~GtkBackend() {
    queue_->close();
    for (guint source : signal_sources_)
        g_source_remove(source);
    if (GtkSettings* settings = started_ ? gtk_settings_get_default() : nullptr)
        g_signal_handlers_disconnect_by_data(settings, this);
    g_signal_handlers_disconnect_by_data(application_.get(), this);
    menu_.reset();
}

int GtkBackend::run(BackendEvents& events) {
    events_ = &events;
    queue_->set_main_thread();
    if (auto handed = register_instance()) {
        queue_->close();
        return *handed;
    }
    signal_sources_.push_back(g_unix_signal_add(SIGINT, on_quit_signal, this));
    signal_sources_.push_back(g_unix_signal_add(SIGTERM, on_quit_signal, this));
    int status = g_application_run(G_APPLICATION(application_.get()), 0, nullptr);
    queue_->close();
    for (guint source : signal_sources_)
        g_source_remove(source);
    signal_sources_.clear();
    return status_.value_or(status);
}

void GtkBackend::quit(int status) {
    if (!status_) status_ = status;
    queue_->close();
    g_application_quit(G_APPLICATION(application_.get()));
}

bool GtkBackend::post(std::function<void()> work) {
    return queue_->post(std::move(work));
}

void GtkBackend::register_schemes(std::vector<std::string> schemes, std::string message_handler,
                                  std::string message_world) {
    schemes_ = std::move(schemes);
    message_handler_ = std::move(message_handler);
    message_world_ = std::move(message_world);
}

Result<WebviewWindow> GtkBackend::create_window(const WindowAttributes& attributes) {
    if (!started_) return Error{"the event loop is not running"};
    for (auto* window : windows_) {
        if (window->label() == attributes.label)
            return Error{"a window with the label `" + attributes.label + "` already exists"};
    }
    if (!web_context_) {
        auto context = WebContext::create(
            options_.identifier, options_.ca_file, schemes_,
            [this](const std::string& scheme, WebKitURISchemeRequest* request) {
                auto* webview =
                    GtkHostWebview::from(webkit_uri_scheme_request_get_web_view(request));
                if (!webview || !events_) {
                    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND,
                                                        "no web view for this request");
                    webkit_uri_scheme_request_finish_error(request, error);
                    g_error_free(error);
                    return;
                }
                webview->scheme_request(scheme, request);
            });
        if (!context) return context.error();
        web_context_ = std::move(*context);
    }
    auto webview = std::make_shared<GtkHostWebview>(*this, attributes);
    auto window = std::make_shared<GtkHostWindow>(*this, attributes, webview);
    add_window(window.get());
    // Shown once the core's creation hooks have run and the load has started (start_loading;
    // or, should the core not start it, on the next turn of the loop): a restored place and
    // size are then asked for before the window manager first maps the window, so it neither
    // jumps nor reports the created geometry afterwards as if the user had chosen it, and the
    // engine's launch is already under way while the window is realised.
    queue_->post([weak = std::weak_ptr<GtkHostWindow>(window)] {
        if (auto shown = weak.lock(); shown && !shown->destroyed()) shown->open();
    });
    return WebviewWindow{window, webview};
}

void GtkBackend::start_loading(Webview& webview) {
    auto* host = dynamic_cast<GtkHostWebview*>(&webview);
    if (!host) return;
    host->load_initial();
    for (auto* window : windows_) {
        if (&window->webview() == host && !window->destroyed()) window->open();
    }
}

std::vector<Monitor> GtkBackend::available_monitors() {
    return list_monitors();
}

std::optional<Monitor> GtkBackend::primary_monitor() {
    return gtk::primary_monitor();
}

std::optional<Monitor> GtkBackend::monitor_from_point(double x, double y) {
    return monitor_at(x, y);
}

Result<CursorPosition> GtkBackend::cursor_position() {
    return pointer_position();
}

Status GtkBackend::set_menu_bar(const MenuBar& menu) {
    // Before start-up there is no application to hold the actions yet.
    if (menu_)
        menu_->install_menu_bar(menu);
    else
        pending_menu_ = menu;
    return {};
}

Status GtkBackend::popup_menu(const MenuNode& menu, Window& window,
                              std::optional<std::pair<double, double>> at) {
    auto* host = dynamic_cast<GtkHostWindow*>(&window);
    if (!host || host->destroyed() || !menu_ || !menu_->popup(menu, host->widget(), at))
        return Error{"the window cannot show a menu"};
    return {};
}

std::optional<std::string> GtkBackend::running_application_name() {
    const char* name = g_get_application_name();
    if (!name) return std::nullopt;
    return std::string(name);
}

void GtkBackend::release_single_instance() {
    GApplication* app = G_APPLICATION(application_.get());
    // Only a registered application holds the name (and may be asked for its connection).
    if (!g_application_get_is_registered(app)) return;
    GDBusConnection* bus = g_application_get_dbus_connection(app);
    const char* id = g_application_get_application_id(app);
    if (!bus || !id) return;
    GErrorSlot error;
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", id), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        error.out()));
}

GtkHostWindow* GtkBackend::active_window() const {
    GtkWindow* active = gtk_application_get_active_window(application_.get());
    for (auto* window : windows_) {
        if (window->widget() == active) return window;
    }
    return nullptr;
}

void GtkBackend::forget_window(GtkHostWindow* window) {
    std::erase(windows_, window);
}

bool GtkBackend::has_visible_windows() const {
    for (auto* window : windows_) {
        if (!window->destroyed() && gtk_widget_get_visible(GTK_WIDGET(window->widget())))
            return true;
    }
    return false;
}

void GtkBackend::on_startup(GApplication*, gpointer self) {
    auto* backend = static_cast<GtkBackend*>(self);
    backend->started_ = true;
    backend->menu_ = std::make_unique<MenuModel>(*backend);
    if (backend->pending_menu_) {
        backend->menu_->install_menu_bar(*backend->pending_menu_);
        backend->pending_menu_.reset();
    }
    GtkSettings* settings = gtk_settings_get_default();
    g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_notify), self);
    g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                     G_CALLBACK(on_theme_notify), self);
}

void GtkBackend::on_activate(GApplication* application, gpointer self) {
    auto* backend = static_cast<GtkBackend*>(self);
    if (!backend->events_) return;
    if (!backend->ready_) {
        backend->ready_ = true;
        // Hidden windows must not end the application: it runs until it is asked to quit.
        g_application_hold(application);
        backend->events_->on_ready();
        return;
    }
    // A later activation is another launch of the program, handed over on the session bus.
    backend->events_->on_reopen(backend->has_visible_windows());
}

void GtkBackend::on_query_end(GtkApplication*, gpointer self) {
    auto* backend = static_cast<GtkBackend*>(self);
    if (backend->events_) backend->events_->on_quit_requested();
}

gboolean GtkBackend::on_quit_signal(gpointer self) {
    auto* backend = static_cast<GtkBackend*>(self);
    if (backend->events_) backend->events_->on_quit_requested();
    return G_SOURCE_CONTINUE;
}

void GtkBackend::on_theme_notify(GObject*, GParamSpec*, gpointer self) {
    auto* backend = static_cast<GtkBackend*>(self);
    for (auto* window : backend->windows())
        window->theme_changed();
}

}  // namespace orvane::host::gtk
