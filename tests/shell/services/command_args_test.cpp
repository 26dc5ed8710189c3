/*
 * Checks how CommandArgs reads one named argument from a call body, through required and optional
 * lookups that share a reader function. Each case builds a set_text call, wraps it in CommandArgs,
 * and compares both lookups, rendered as text, with the expected value, absence or error message.
 */
#include "shell/services/command_args.hpp"

#include <gtest/gtest.h>

#include "shell/services/json_readers.hpp"

namespace orvane::shell {
namespace {

using nlohmann::json;

// Every call here is named set_text, which is why each error message below names that command.
host::CommandCall call_with(std::variant<json, host::RawBody> body) {
    host::CommandCall call;
    call.command = "set_text";
    call.body = std::move(body);
    return call;
}

// Renders an optional lookup as "value X", "none" or "error <message>", so one string comparison
// covers all three outcomes.
std::string shown(const Result<std::optional<std::string>>& r) {
    if (!r) return "error " + r.error().message;
    return *r ? "value " + **r : "none";
}

std::string shown(const Result<std::string>& r) {
    return r ? "value " + *r : "error " + r.error().message;
}

TEST(CommandArgs, RequiredAndOptionalArguments) {
    struct Case {
        const char* body;
        std::string required, optional;
    };
    // A missing key and a null both make the optional lookup give none, while the required lookup
    // reports the key as missing or as the wrong type. A value of the wrong type, such as an
    // array, fails both lookups with the same message.
    const Case cases[] = {
        {R"({"text":"File"})", "value File", "value File"},
        {R"({})", "error command set_text missing required key text", "none"},
        {R"({"text":null})",
         "error invalid args `text` for command `set_text`: invalid type: null, expected a "
         "string",
         "none"},
        {R"({"text":["File"]})",
         "error invalid args `text` for command `set_text`: invalid type: sequence, expected a "
         "string",
         "error invalid args `text` for command `set_text`: invalid type: sequence, expected a "
         "string"},
        // A body that is not an object has no named arguments.
        {R"(["File"])", "error command set_text missing required key text", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto call = call_with(json::parse(c.body));
        CommandArgs args(call);
        EXPECT_EQ(shown(args.required("text", json_read::text)), c.required);
        EXPECT_EQ(shown(args.optional("text", json_read::text)), c.optional);
    }
}

TEST(CommandArgs, RawBodyHasNoNamedArguments) {
    auto call = call_with(host::RawBody{"bytes"});
    CommandArgs args(call);
    // A raw body fails both lookups in the same way: optional does not treat it as absence.
    const std::string expected =
        "error command set_text expected a value for key text but the IPC call used a bytes "
        "payload";
    EXPECT_EQ(shown(args.required("text", json_read::text)), expected);
    EXPECT_EQ(shown(args.optional("text", json_read::text)), expected);
}

}  // namespace
}  // namespace orvane::shell
