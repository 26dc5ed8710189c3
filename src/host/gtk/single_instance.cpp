/*
 * Hands a second launch over to the instance that already holds the application's bus name, and
 * waits for that name to change hands. hand_over_activation sends the same Activate call a second
 * GApplication launch would send, building the object path and platform data here. It reads any
 * failure other than a time-out as the instance being gone. wait_for_name_release polls the bus
 * for the name's owner every 20 ms until the owner changes or the limit passes.
 */
#include "host/gtk/single_instance.hpp"

#include <optional>
#include <thread>

#include "host/gobject_ref.hpp"

namespace orvane::host::gtk {

namespace {

// The object path GApplication uses for an identifier: dots become slashes, dashes underscores.
std::string object_path(const char* id) {
    // Each character is copied except dots, which become slashes, and dashes, which become
    // underscores, after a leading slash: "org.example.my-app" gives "/org/example/my_app".
    std::string path = "/";
    for (const char* c = id; *c; ++c)
        path += *c == '.' ? '/' : *c == '-' ? '_' : *c;
    return path;
}

// The platform data a launch of this application sends with its activation, as GApplication
// makes it: the working folder and whatever the toolkit adds (the startup notification id).
GVariant* platform_data(GApplication* application) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    GChars cwd(g_get_current_dir());
    g_variant_builder_add(&builder, "{sv}", "cwd", g_variant_new_bytestring(cwd.get()));
    // The class's own hook adds the toolkit's entries to the same builder, so the dictionary
    // matches what a real launch sends.
    G_APPLICATION_GET_CLASS(application)->add_platform_data(application, &builder);
    return g_variant_builder_end(&builder);
}

std::optional<std::string> name_owner(GDBusConnection* bus, const std::string& name) {
    GErrorSlot error;
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(s)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, error.out()));
    // Any failure gives nullopt, and so does a name with no owner, so callers cannot tell the two
    // apart.
    if (!reply) return std::nullopt;
    const char* owner = nullptr;
    g_variant_get(reply.get(), "(&s)", &owner);
    return std::string(owner);
}

}  // namespace

bool instance_gone(const GError* error) {
    // Every error except a time-out counts as gone; a time-out means the instance is still there,
    // holding the call.
    return !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
}

HandOver hand_over_activation(GApplication* application) {
    GDBusConnection* bus = g_application_get_dbus_connection(application);
    const char* id = g_application_get_application_id(application);
    // With no bus connection or no identifier there is nobody to call, and that is reported the
    // same way as a vanished instance.
    if (!bus || !id) return HandOver::InstanceGone;
    GErrorSlot error;
    // A time-out of -1 takes the bus's default, so a busy instance shows up as a time-out rather
    // than an endless wait.
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus, id, object_path(id).c_str(), "org.gtk.Application", "Activate",
        g_variant_new("(@a{sv})", platform_data(application)), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, error.out()));
    // A time-out counts as Delivered, since the instance is alive and may still act on the
    // activation.
    if (reply || !instance_gone(error.get())) return HandOver::Delivered;
    return HandOver::InstanceGone;
}

void wait_for_name_release(GDBusConnection* bus, const std::string& name,
                           std::chrono::milliseconds limit) {
    auto owner = name_owner(bus, name);
    // Nobody owns the name at the start, so there is nothing to wait for.
    if (!owner) return;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The optionals are compared, so the name becoming unowned or gaining another owner ends
        // the wait; a failed query also gives nullopt and ends it. Each query can block up to 1000
        // ms, so the wait may overrun `limit` by about that much.
        if (name_owner(bus, name) != owner) return;
    }
}

}  // namespace orvane::host::gtk
