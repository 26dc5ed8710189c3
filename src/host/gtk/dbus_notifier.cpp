#include "host/gtk/dbus_notifier.hpp"

#include <gio/gio.h>

#include "host/gtk/gobject_ref.hpp"

namespace orvane::host::gtk {

namespace {
GVariant* hint_value(const NotifyCall::Hint& hint) {
    if (const auto* text = std::get_if<std::string>(&hint))
        return g_variant_new_string(text->c_str());
    if (const auto* flag = std::get_if<bool>(&hint)) return g_variant_new_boolean(*flag);
    return g_variant_new_int32(std::get<int32_t>(hint));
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
        bus.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify", notify_parameters(call), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, timeout_ms_, nullptr, error.out()));
    if (!reply) return Error{error.message()};
    return {};
}

}  // namespace orvane::host::gtk
