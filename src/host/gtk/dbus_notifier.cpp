#include "host/gtk/dbus_notifier.hpp"

#include <cstring>
#include <utility>
#include <vector>

#include "host/gobject_ref.hpp"

namespace orvane::host::gtk {

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kBus = "org.freedesktop.DBus";

GVariant* string_value(const std::string& text) {
    return g_variant_new_string(dbus_string(text).c_str());
}

GVariant* hint_value(const NotifyCall::Hint& hint) {
    if (const auto* text = std::get_if<std::string>(&hint)) return string_value(*text);
    if (const auto* flag = std::get_if<bool>(&hint)) return g_variant_new_boolean(*flag);
    return g_variant_new_int32(std::get<int32_t>(hint));
}

// The unique name of the name's owner; absent when no one owns it.
std::optional<std::string> name_owner(GDBusConnection* bus, int timeout_ms) {
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus, kBus, "/org/freedesktop/DBus", kBus, "GetNameOwner", g_variant_new("(s)", kName),
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, nullptr));
    if (!reply) return std::nullopt;
    const char* owner = nullptr;
    g_variant_get(reply.get(), "(&s)", &owner);
    return std::string(owner);
}

// Asks `destination` what it can do. Only an answer from the server itself counts: a
// time-out, or an error the bus sends in its place (no one has the name, or its owner left
// without answering), is no answer.
std::optional<DbusNotifier::Answer> ask_capabilities(GDBusConnection* bus,
                                                     const std::string& destination,
                                                     int timeout_ms) {
    auto message =
        adopt(g_dbus_message_new_method_call(destination.c_str(), kPath, kName, "GetCapabilities"));
    auto reply = adopt(g_dbus_connection_send_message_with_reply_sync(
        bus, message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, timeout_ms, nullptr, nullptr, nullptr));
    if (!reply) return std::nullopt;
    const char* sender = g_dbus_message_get_sender(reply.get());
    if (!sender || std::strcmp(sender, kBus) == 0) return std::nullopt;
    DbusNotifier::Answer answer{sender, {}};
    // An error of the server's own, or an answer of another shape: it announces nothing.
    GVariant* body = g_dbus_message_get_body(reply.get());
    if (g_dbus_message_get_message_type(reply.get()) != G_DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        !body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(as)")))
        return answer;
    GVariantIter* names = nullptr;
    g_variant_get(body, "(as)", &names);
    const char* name = nullptr;
    while (g_variant_iter_next(names, "&s", &name))
        answer.capabilities.emplace_back(name);
    g_variant_iter_free(names);
    return answer;
}

}  // namespace

std::string dbus_string(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\0')
            out += "\xEF\xBF\xBD";
        else
            out += c;
    }
    return out;
}

GVariant* notify_parameters(const NotifyCall& call) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const auto& action : call.actions)
        g_variant_builder_add_value(&actions, string_value(action));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : call.hints)
        g_variant_builder_add(&hints, "{@sv}", string_value(name), hint_value(value));
    return g_variant_new("(@su@s@s@sasa{sv}i)", string_value(call.app_name), call.replaces_id,
                         string_value(call.app_icon), string_value(call.summary),
                         string_value(call.body), &actions, &hints, call.expire_timeout);
}

DbusNotifier::Server DbusNotifier::server(GDBusConnection* bus) {
    const auto owner = name_owner(bus, timeout_ms_);
    std::lock_guard lock(mutex_);
    if (owner && answered_ && *owner == answered_->server) return {*owner, answered_->capabilities};
    // With no owner the name itself is asked, which a bus that starts servers on demand
    // answers by starting one; the answer names it.
    const std::string destination = owner.value_or(kName);
    answered_ = ask_capabilities(bus, destination, timeout_ms_);
    if (!answered_) return {destination, std::nullopt};
    return {answered_->server, answered_->capabilities};
}

Status DbusNotifier::notify(const MakeNotifyCall& make) {
    GErrorSlot error;
    auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) return Error{error.message()};
    const Server to = server(bus.get());
    GVariantPtr reply(
        g_dbus_connection_call_sync(bus.get(), to.destination.c_str(), kPath, kName, "Notify",
                                    notify_parameters(make(to.capabilities)), G_VARIANT_TYPE("(u)"),
                                    G_DBUS_CALL_FLAGS_NONE, timeout_ms_, nullptr, error.out()));
    if (!reply) return Error{error.message()};
    return {};
}

}  // namespace orvane::host::gtk
