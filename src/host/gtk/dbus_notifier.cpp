#include "host/gtk/dbus_notifier.hpp"

#include <gio/gio.h>

#include <cstring>

#include "host/gtk/gobject_ref.hpp"

namespace orvane::host::gtk {

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

GVariant* hint_value(const NotifyCall::Hint& hint) {
    if (const auto* text = std::get_if<std::string>(&hint))
        return g_variant_new_string(text->c_str());
    if (const auto* flag = std::get_if<bool>(&hint)) return g_variant_new_boolean(*flag);
    return g_variant_new_int32(std::get<int32_t>(hint));
}

// The bus itself answers these when no one owns the name.
bool no_server(const char* remote_error) {
    return std::strcmp(remote_error, "org.freedesktop.DBus.Error.ServiceUnknown") == 0 ||
           std::strcmp(remote_error, "org.freedesktop.DBus.Error.NameHasNoOwner") == 0;
}

}  // namespace

GVariant* notify_parameters(const NotifyCall& call) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const auto& action : call.actions)
        g_variant_builder_add(&actions, "s", action.c_str());
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : call.hints)
        g_variant_builder_add(&hints, "{sv}", name.c_str(), hint_value(value));
    return g_variant_new("(susssasa{sv}i)", call.app_name.c_str(), call.replaces_id,
                         call.app_icon.c_str(), call.summary.c_str(), call.body.c_str(), &actions,
                         &hints, call.expire_timeout);
}

Status DbusNotifier::notify(const NotifyCall& call) {
    GErrorSlot error;
    auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) return Error{error.message()};
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), kName, kPath, kName, "Notify", notify_parameters(call), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, timeout_ms_, nullptr, error.out()));
    if (!reply) return Error{error.message()};
    return {};
}

CapabilitiesAfterFailure capabilities_after_failure(const GError* error) {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return {true, std::nullopt};
    if (!g_dbus_error_is_remote_error(error)) return {false, std::nullopt};
    GChars name(g_dbus_error_get_remote_error(error));
    if (no_server(name.get())) return {false, std::nullopt};
    // The server went away while asked: what comes next is not known to answer either.
    if (std::strcmp(name.get(), "org.freedesktop.DBus.Error.NoReply") == 0)
        return {true, std::nullopt};
    // The server answered, with an error of its own: it announces nothing.
    return {true, std::vector<std::string>{}};
}

std::optional<std::vector<std::string>> DbusNotifier::capabilities() {
    std::lock_guard lock(mutex_);
    if (settled_) return capabilities_;
    GErrorSlot error;
    auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) return std::nullopt;
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), kName, kPath, kName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
        G_DBUS_CALL_FLAGS_NONE, timeout_ms_, nullptr, error.out()));
    if (!reply) {
        auto after = capabilities_after_failure(error.get());
        settled_ = after.settled;
        capabilities_ = std::move(after.capabilities);
        return capabilities_;
    }
    std::vector<std::string> announced;
    GVariantIter* names = nullptr;
    g_variant_get(reply.get(), "(as)", &names);
    const char* name = nullptr;
    while (g_variant_iter_next(names, "&s", &name))
        announced.emplace_back(name);
    g_variant_iter_free(names);
    settled_ = true;
    capabilities_ = std::move(announced);
    return capabilities_;
}

}  // namespace orvane::host::gtk
