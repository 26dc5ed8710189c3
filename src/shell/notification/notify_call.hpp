#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/notifier.hpp"
#include "shell/notification/notification_data.hpp"

namespace orvane::shell {

// Who the desktop shows a notification from.
struct NotificationIdentity {
    std::string product_name;  // the application name, and the title when a page gives none
    std::string identifier;    // the application identifier, which names its desktop file
};

// The sound name that picks the desktop's default notification sound.
inline constexpr std::string_view kDefaultSoundName = "NSUserNotificationDefaultSoundName";
// Its name in the freedesktop sound theme.
inline constexpr std::string_view kFreedesktopDefaultSound = "message-new-instant";

// Escapes text for a notification body, which servers may read as markup.
std::string escape_body_markup(std::string_view text);

// How the server reads a notification's body.
enum class BodyReading { Markup, PlainText };

// A server reads the body as markup when it announces "body-markup". One whose capabilities
// are not known may: its body is escaped, which such a server shows as the text itself.
BodyReading body_reading(const host::Capabilities& capabilities);

// The desktop notification a page's notification becomes: its body is the page's text,
// escaped where the server reads markup.
host::NotifyCall make_notify_call(const NotificationData& data,
                                  const NotificationIdentity& identity, BodyReading reading);

}  // namespace orvane::shell
