/*
 * Tests reading a release manifest from strictly parsed JSON. It covers the object form, with
 * either a platforms map or a flat url and signature, and the six-element array form. It also
 * checks the error texts for missing, duplicate or mistyped fields.
 */
#include "update/release_manifest.hpp"

#include <gtest/gtest.h>

#include "base/strict_json.hpp"

namespace orvane::update {
namespace {

// JSON is parsed with parse_json_strict first, so a syntax error comes back as the same error type
// as a manifest error.
Result<ReleaseManifest> read(std::string_view text) {
    auto document = parse_json_strict(text);
    if (!document) return document.error();
    return read_release_manifest(*document);
}

constexpr std::string_view kEntry = R"({"url": "https://h/a.tar.gz", "signature": "c2ln"})";

// Wraps the head fields into an object ending with a one-entry platforms map for linux-x86_64; a
// non-empty head must end with a comma.
std::string with_platforms(std::string_view head) {
    return "{" + std::string(head) + R"("platforms": {"linux-x86_64": )" + std::string(kEntry) +
           "}}";
}

TEST(ReadReleaseManifest, ReadsTheObjectAndArrayForms) {
    auto full = read(R"({"version": "v2.7.0-beta.1+build.5", "notes": "Fixes",
        "pub_date": "2024-05-01T12:30:00+02:00", "unknown": [1, 2],
        "platforms": {"linux-x86_64": {"url": "https://h/a.tar.gz", "signature": "c2ln",
                                       "extra": true}},
        "url": 5.5})");
    ASSERT_FALSE(full);  // a top-level url of the wrong type counts even beside "platforms"

    // A doubled v prefix is stripped and unknown top-level fields are ignored; the pub_date offset
    // is kept in minutes, so +02:00 gives 120.
    auto object = read(with_platforms(R"("version": "vv2.7.0", "notes": "Fixes",
        "pub_date": "2024-05-01T12:30:00+02:00", "unknown": [1, 2],)"));
    ASSERT_TRUE(object) << object.error().message;
    EXPECT_EQ(object->version.to_string(), "2.7.0");
    EXPECT_EQ(object->notes, "Fixes");
    ASSERT_TRUE(object->pub_date);
    EXPECT_EQ(object->pub_date->offset_minutes, 120);
    ASSERT_TRUE(object->platforms);
    EXPECT_EQ(object->platforms->at("linux-x86_64").url.href(), "https://h/a.tar.gz");
    EXPECT_EQ(object->platforms->at("linux-x86_64").signature, "c2ln");

    // name is accepted as another key for the version.
    auto alias = read(with_platforms(R"("name": "2.7.1",)"));
    ASSERT_TRUE(alias) << alias.error().message;
    EXPECT_EQ(alias->version.to_string(), "2.7.1");

    // A null platforms, notes or pub_date counts as absent, so the flat url and signature are used
    // instead.
    auto flat = read(R"({"version": "2.7.0", "url": "https://h/flat.tar.gz", "signature": "s",
                         "platforms": null, "notes": null, "pub_date": null})");
    ASSERT_TRUE(flat) << flat.error().message;
    EXPECT_FALSE(flat->platforms);
    EXPECT_EQ(flat->url->href(), "https://h/flat.tar.gz");

    // Positions 0, 2, 4 and 5 hold the version, pub_date, url and signature; the nulls at
    // positions 1 and 3 are accepted.
    auto array = read(R"(["2.7.0", null, "2024-05-01T00:00:00Z", null, "https://h/x", "s"])");
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(array->signature, "s");
    ASSERT_TRUE(array->pub_date);
    EXPECT_EQ(array->pub_date->year, 2024);
}

TEST(ReadReleaseManifest, FaultsCarryTheirTexts) {
    struct Case {
        std::string text;
        std::string message;  // empty: any message
    };
    // Each expected text is matched as a prefix of the message, and an empty one only requires
    // that some message exists. A date with no time or offset is rejected for pub_date. Without
    // platforms, a flat url and signature are both required.
    const Case cases[] = {
        {R"({"platforms": {}})", "missing field `version`"},
        {with_platforms(R"("version": "2.7.0", "name": "2.7.0",)"), "duplicate field `version`"},
        {R"({"version": "2.7.0", "url": "https://h/x"})",
         "the `signature` field was not set on the updater response"},
        {R"({"version": "2.7.0", "signature": "s", "platforms": null})",
         "the `url` field was not set on the updater response"},
        {with_platforms(R"("version": "2.7.0", "pub_date": "2024-05-01",)"),
         "invalid value for `pub_date`: "},
        {R"({"version": "2.7.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
         "missing field `url`"},
        {R"({"version": "2.7.0", "platforms": {"linux-x86_64": {"url": "https://h/x"}}})",
         "missing field `signature`"},
        {with_platforms(R"("version": 27,)"), "invalid type: integer `27`, expected a string"},
        {with_platforms(R"("version": "2.7",)"), ""},  // the version parser's text
        {with_platforms(R"("version": "2.7.0", "notes": 1,)"),
         "invalid type: integer `1`, expected a string"},
        {R"({"version": "2.7.0", "platforms": []})", "invalid type: sequence, expected a map"},
        {R"({"version": "2.7.0", "platforms": {"k": {"url": "no url", "signature": "s"}}})", ""},
        {R"(["2.7.0", null, null, null, "https://h/x"])",
         "invalid length 5, expected an array of 6 elements"},
        {R"("2.7.0")", "invalid type: string \"2.7.0\", expected a release manifest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto release = read(c.text);
        ASSERT_FALSE(release);
        EXPECT_TRUE(release.error().message.starts_with(c.message)) << release.error().message;
        EXPECT_FALSE(release.error().message.empty());
    }
}

}  // namespace
}  // namespace orvane::update
