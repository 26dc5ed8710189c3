#include "shell/notification/notify_call.hpp"

namespace orvane::shell {

std::string escape_body_markup(std::string_view text) {
    // Body text is element content, so quotes mean nothing there and stay as they are.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

BodyReading body_reading(const host::Capabilities& capabilities) {
    if (!capabilities) return BodyReading::Markup;
    for (const auto& capability : *capabilities) {
        if (capability == "body-markup") return BodyReading::Markup;
    }
    return BodyReading::PlainText;
}

host::NotifyCall make_notify_call(const NotificationData& data,
                                  const NotificationIdentity& identity, BodyReading reading) {
    host::NotifyCall call;
    call.app_name = identity.product_name;
    // The summary is plain text to every server; only the body may be read as markup.
    call.summary = data.title.value_or(identity.product_name);
    const std::string body = data.body.value_or("");
    call.body = reading == BodyReading::Markup ? escape_body_markup(body) : body;
    call.hints["desktop-entry"] = identity.identifier;
    const std::string sound = data.sound.value_or("");
    if (sound.empty()) {
        // A server may play a sound of its own choice when none is named; a notification
        // without a sound stays silent.
        call.hints["suppress-sound"] = true;
    } else if (sound == kDefaultSoundName) {
        call.hints["sound-name"] = std::string(kFreedesktopDefaultSound);
    } else {
        call.hints["sound-name"] = sound;
    }
    // Every notification is a new one, whatever its `id`: replaces_id stays 0.
    call.replaces_id = 0;
    call.expire_timeout = -1;
    return call;
}

}  // namespace orvane::shell
