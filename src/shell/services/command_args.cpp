#include "shell/services/command_args.hpp"

namespace orvane::shell {

// Looks up named arguments in a call's JSON body and builds the messages the page receives on
// failure; respond turns a Result into a resolve or a reject.
Result<const nlohmann::json*> CommandArgs::find(std::string_view key) const {
    if (call_.raw()) {
        return Error{"command " + call_.command + " expected a value for key " + std::string(key) +
                     " but the IPC call used a bytes payload"};
    }
    const auto& body = std::get<nlohmann::json>(call_.body);
    // A body that is not an object has no members, so required reports the key as missing and
    // optional gives no value.
    if (!body.is_object()) return static_cast<const nlohmann::json*>(nullptr);
    auto it = body.find(key);
    return it == body.end() ? nullptr : &*it;
}

Error CommandArgs::missing(std::string_view key) const {
    return Error{"command " + call_.command + " missing required key " + std::string(key)};
}

Error CommandArgs::invalid(std::string_view key, const Error& reader_error) const {
    return Error{"invalid args `" + std::string(key) + "` for command `" + call_.command +
                 "`: " + reader_error.message};
}

void respond(const host::CommandCall& call, const Result<nlohmann::json>& outcome) {
    if (outcome) {
        call.resolve(*outcome);
    } else {
        call.reject(outcome.error().message);
    }
}

}  // namespace orvane::shell
