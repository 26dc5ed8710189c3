#pragma once

#include <string>
#include <string_view>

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

// The desktop notification a page's notification becomes.
host::NotifyCall make_notify_call(const NotificationData& data,
                                  const NotificationIdentity& identity);

}  // namespace orvane::shell
