/*
 * Tests Channel, which reads a `__CHANNEL__:ID` argument and sends messages to one document as
 * scripts. The tests check how the argument is parsed and how messages are numbered and sent
 * inline. They also check how oversized messages wait in f.queues until the page fetches them over
 * the ipc scheme. Releasing the channel ends it with a final message that carries the count.
 */
#include "shell/bridge/channel.hpp"

#include <gtest/gtest.h>

#include "support/bridge_fixture.hpp"

namespace orvane::shell {
namespace {

using testing::BridgeFixture;
using testing::in_document;

// Opens a channel on the fixture's document; on a parse failure it records the failure and returns
// null, so a later `->` on the result stops the test instead of going on.
std::shared_ptr<Channel> open(BridgeFixture& f, const std::string& text = "__CHANNEL__:7") {
    auto channel = Channel::from_argument(f.h.app, f.document(), text, f.queues);
    EXPECT_TRUE(channel.ok());
    return channel.ok() ? *channel : nullptr;
}

TEST(Channel, ReadsItsArgumentOrNamesTheExpectedFormat) {
    BridgeFixture f;
    // Text before the marker is accepted, and the id may reach 4294967295, the largest 32-bit
    // unsigned value; 4294967296 in the bad list fails.
    EXPECT_EQ(open(f, "prefix__CHANNEL__:4294967295")->id(), 4294967295u);
    for (const char* bad :
         {"7", "__CHANNEL__:", "__CHANNEL__:4294967296", "__CHANNEL__:x1", "__CHANNEL__:-1"}) {
        auto channel = Channel::from_argument(f.h.app, f.document(), bad, f.queues);
        ASSERT_FALSE(channel.ok()) << bad;
        EXPECT_EQ(channel.error().message,
                  "invalid channel value `" + std::string(bad) +
                      "`, expected a string in the `__CHANNEL__:ID` format");
    }
}

TEST(Channel, SendsSmallMessagesInlineWithIndexesAndEndsWithTheCount) {
    BridgeFixture f;
    auto channel = open(f);
    f.take_scripts();
    channel->send(nlohmann::json{{"n", 0}});
    channel->send_raw("\x01\x02");
    channel->send("two");
    // Dropping the only reference ends the channel, and the end message takes index 3, one past
    // the three messages sent.
    channel.reset();
    EXPECT_EQ(
        f.take_scripts(),
        (std::vector<std::string>{
            in_document(
                "window.__BRELO_INTERNALS__.runCallback(7, { message: {\"n\":0}, index: 0 })"),
            in_document("window.__BRELO_INTERNALS__.runCallback(7, { message: new "
                        "Uint8Array([1,2]).buffer, index: 1 })"),
            in_document(
                "window.__BRELO_INTERNALS__.runCallback(7, { message: \"two\", index: 2 })"),
            in_document("window.__BRELO_INTERNALS__.runCallback(7, { end: true, index: 3 })")}));
}

TEST(Channel, LargeMessagesWaitForOneFetch) {
    BridgeFixture f;
    auto channel = open(f);
    f.take_scripts();
    struct Case {
        bool raw;
        size_t size;
        bool inline_;
    };
    // Each threshold is tested one byte either side: JSON text goes inline below 8192 bytes and
    // raw bytes below 1024. The JSON case adds two quotes, so its size includes them.
    const Case cases[] = {
        {false, 8191, true}, {false, 8192, false}, {true, 1023, true}, {true, 1024, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        if (c.raw) {
            channel->send_raw(std::string(c.size, 'r'));
        } else {
            channel->send_json_text("\"" + std::string(c.size - 2, 'j') + "\"");
        }
        auto scripts = f.take_scripts();
        ASSERT_EQ(scripts.size(), 1u);
        // The script for the document, without its closing brace, starts with the fetch.
        const std::string fetch =
            in_document("window.__BRELO_INTERNALS__.invoke('plugin:__BRELO_CHANNEL__|fetch'");
        EXPECT_EQ(scripts[0].starts_with(fetch.substr(0, fetch.size() - 2)), !c.inline_);
    }
    // Only the two cases at or above a threshold were queued, and in sending order, so the JSON
    // one is id 0 and the raw one id 1.
    EXPECT_EQ(f.queues->size("main"), 2u);

    auto fetch = [&](const std::string& id) {
        return f.send(
            f.ipc_post("plugin%3A__BRELO_CHANNEL__%7Cfetch", "null", {{"Brelo-Channel-Id", id}}));
    };
    // Fetching id 0 returns the 8192-byte JSON text with an ok response header, while id 1 returns
    // the raw bytes as octet-stream.
    auto first = fetch("0");
    EXPECT_EQ(first->headers.get("Brelo-Response"), "ok");
    EXPECT_EQ(first->body.size(), 8192u);
    auto second = fetch("1");
    EXPECT_EQ(second->headers.get("Content-Type"), "application/octet-stream");
    EXPECT_EQ(second->body, std::string(1024, 'r'));
    // A payload is handed out once, so fetching id 1 again finds nothing; a non-numeric id is
    // reported as a missing header.
    EXPECT_EQ(fetch("1")->body, "\"data not found\"");
    EXPECT_EQ(fetch("x")->body, "\"missing channel id header\"");
}

}  // namespace
}  // namespace orvane::shell
