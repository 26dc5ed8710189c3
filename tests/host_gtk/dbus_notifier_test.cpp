#include "host/gtk/dbus_notifier.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace orvane::host::gtk {
namespace {

TEST(DbusNotifierCapabilities, AFailedQuestionIsAskedAgainOnlyWhenNoServerWasThere) {
    using Capabilities = std::optional<std::vector<std::string>>;
    struct Case {
        const char* what;
        GError* error;
        bool settled;
        Capabilities known;
    };
    const Case cases[] = {
        {"no one owns the name",
         g_dbus_error_new_for_dbus_error("org.freedesktop.DBus.Error.ServiceUnknown", "none"),
         false, std::nullopt},
        {"the name has no owner",
         g_dbus_error_new_for_dbus_error("org.freedesktop.DBus.Error.NameHasNoOwner", "none"),
         false, std::nullopt},
        {"no session bus", g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no bus"), false,
         std::nullopt},
        {"the server did not answer in time",
         g_error_new_literal(G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "Timeout was reached"), true,
         std::nullopt},
        {"the server went away while asked",
         g_dbus_error_new_for_dbus_error("org.freedesktop.DBus.Error.NoReply", "gone"), true,
         std::nullopt},
        {"the server has no such method",
         g_dbus_error_new_for_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", "no"), true,
         std::vector<std::string>{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto after = capabilities_after_failure(c.error);
        EXPECT_EQ(after.settled, c.settled);
        EXPECT_EQ(after.capabilities, c.known);
        g_error_free(c.error);
    }
}

}  // namespace
}  // namespace orvane::host::gtk
