/*
 * Tests read_notification_data, which reads a page's notification options from JSON into a record
 * with snake_case fields. Every member is type-checked, and the error names the value found and
 * the type expected; id must fit in 32 signed bits. Null counts as absent, and unknown members are
 * not read.
 */
#include "shell/notification/notification_data.hpp"

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

using nlohmann::json;

TEST(NotificationData, ChecksTheTypeOfEveryMember) {
    struct Case {
        const char* options;
        const char* error;  // nullptr: accepted
    };
    // The 32-bit signed limits pass and one past either limit fails. 1.0 fails although it is
    // whole, because floating point is refused outright. With several bad members, the earliest in
    // the record's order is named, not the earliest in the JSON text: title is reported although
    // silent comes first.
    const Case cases[] = {
        {R"({"id":2147483647})", nullptr},
        {R"({"id":-2147483648})", nullptr},
        {R"({"id":2147483648})",
         "invalid value: integer `2147483648`, expected a 32-bit signed integer for member `id`"},
        {R"({"id":-2147483649})",
         "invalid value: integer `-2147483649`, expected a 32-bit signed integer for member `id`"},
        {R"({"id":1.0})",
         "invalid type: floating point `1.0`, expected a 32-bit signed integer for member `id`"},
        {R"({"id":"1"})",
         "invalid type: string \"1\", expected a 32-bit signed integer for member `id`"},
        {R"({"body":true})", "invalid type: boolean `true`, expected a string for member `body`"},
        {R"({"sound":{}})", "invalid type: map, expected a string for member `sound`"},
        {R"({"channelId":[]})", "invalid type: sequence, expected a string for member `channelId`"},
        {R"({"groupSummary":"yes"})",
         "invalid type: string \"yes\", expected a boolean for member `groupSummary`"},
        {R"({"schedule":"daily"})",
         "invalid type: string \"daily\", expected an object for member `schedule`"},
        {R"({"inboxLines":["a",1]})",
         "invalid type: integer `1`, expected a string for member `inboxLines`"},
        {R"({"inboxLines":"a"})",
         "invalid type: string \"a\", expected an array of strings for member `inboxLines`"},
        {R"({"attachments":[{"id":"a"},"b"]})",
         "invalid type: string \"b\", expected an object for member `attachments`"},
        {R"({"extra":[]})", "invalid type: sequence, expected an object for member `extra`"},
        {R"({"silent":0})", "invalid type: integer `0`, expected a boolean for member `silent`"},
        // The first bad member in the order of the record is the one named.
        {R"({"silent":0,"title":1})",
         "invalid type: integer `1`, expected a string for member `title`"},
        // Null is an absent member; unknown members are not read at all.
        {R"({"title":null,"id":null,"extra":null,"whatever":{"x":[1]}})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        auto data = read_notification_data(json::parse(c.options));
        if (c.error) {
            ASSERT_FALSE(data.ok());
            EXPECT_EQ(data.error().message, c.error);
        } else {
            EXPECT_TRUE(data.ok()) << data.error().message;
        }
    }
}

TEST(NotificationData, RefusesAnOutOfRangeIdHeldAsASignedInteger) {
    // Values built in code keep positive integers signed, unlike parsed ones.
    auto data = read_notification_data(json{{"id", int64_t{1} << 40}});
    // 1 << 40 is 1099511627776, beyond 32 bits in its signed form too, and the error quotes that
    // number.
    ASSERT_FALSE(data.ok());
    EXPECT_EQ(data.error().message,
              "invalid value: integer `1099511627776`, expected a 32-bit signed integer for "
              "member `id`");
}

TEST(NotificationData, ReadsTheMembersUnderTheirPageNames) {
    // The camelCase page names map to snake_case fields. schedule and extra stay JSON objects, and
    // attachments a list of JSON values.
    auto data = read_notification_data(json::parse(R"({
        "id": -3, "channelId": "c", "title": "t", "body": "b", "schedule": {"at": 1},
        "largeBody": "lb", "summary": "s", "actionTypeId": "a", "group": "g",
        "groupSummary": true, "sound": "snd", "inboxLines": ["x", "y"], "icon": "i",
        "largeIcon": "li", "iconColor": "#fff", "attachments": [{"id": "at"}],
        "extra": {"k": "v"}, "ongoing": true, "autoCancel": false, "silent": true})"));
    ASSERT_TRUE(data.ok()) << data.error().message;
    EXPECT_EQ(data->id, -3);
    EXPECT_EQ(data->channel_id, "c");
    EXPECT_EQ(data->title, "t");
    EXPECT_EQ(data->body, "b");
    EXPECT_EQ(data->schedule, json({{"at", 1}}));
    EXPECT_EQ(data->large_body, "lb");
    EXPECT_EQ(data->summary, "s");
    EXPECT_EQ(data->action_type_id, "a");
    EXPECT_EQ(data->group, "g");
    EXPECT_EQ(data->group_summary, true);
    EXPECT_EQ(data->sound, "snd");
    EXPECT_EQ(data->inbox_lines, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(data->icon, "i");
    EXPECT_EQ(data->large_icon, "li");
    EXPECT_EQ(data->icon_color, "#fff");
    EXPECT_EQ(data->attachments, (std::vector<json>{{{"id", "at"}}}));
    EXPECT_EQ(data->extra, json({{"k", "v"}}));
    EXPECT_EQ(data->ongoing, true);
    EXPECT_EQ(data->auto_cancel, false);
    EXPECT_EQ(data->silent, true);
}

}  // namespace
}  // namespace orvane::shell
