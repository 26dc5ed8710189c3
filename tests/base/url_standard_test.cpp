// Every case of the URL Standard's conformance data, absolute and relative.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/url.hpp"
#include "support/url_object.hpp"

namespace orvane {
namespace {

// Reads the whole conformance file as bytes and passes its text through testing::usv_json before
// parsing it as JSON.
nlohmann::json load_cases() {
    std::ifstream file(ORVANE_SOURCE_DIR "/tests/data/url/urltestdata.json", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return nlohmann::json::parse(testing::usv_json(text.str()));
}

TEST(UrlStandard, EveryConformanceCasePasses) {
    const nlohmann::json data = load_cases();
    size_t cases = 0, passed = 0;
    for (const auto& item : data) {
        // Only objects count as cases.
        if (!item.is_object()) continue;  // a comment
        ++cases;
        const std::string input = item["input"];
        SCOPED_TRACE("input " + nlohmann::json(input).dump() + " base " + item["base"].dump());
        std::optional<Url> base;
        // A null base means the input is parsed on its own; a given base must itself parse, or the
        // test stops.
        if (!item["base"].is_null()) {
            auto parsed = parse_url(item["base"].get<std::string>());
            ASSERT_TRUE(parsed.ok()) << parsed.error().message;
            base = std::move(*parsed);
        }
        auto url = parse_url(input, base ? &*base : nullptr);
        // Cases marked failure pass only when parsing fails.
        if (item.value("failure", false)) {
            EXPECT_FALSE(url.ok()) << url->href();
            if (!url.ok()) ++passed;
            continue;
        }
        if (!url.ok()) {
            ADD_FAILURE() << url.error().message;
            continue;
        }
        // Each field from testing::url_object is compared with the expected value of the same
        // name, and a case counts as passed only when all present fields agree.
        const auto fields = testing::url_object(*url);
        bool all = true;
        for (const auto& [name, value] : fields.items()) {
            if (!item.contains(name)) continue;  // the origin of some schemes is not given
            const std::string got = value, expected = item[name];
            EXPECT_EQ(got, expected) << name;
            all = all && got == expected;
        }
        if (all) ++passed;
    }
    // The pass count must equal the case count; the printed line reports both.
    EXPECT_EQ(passed, cases);
    std::cout << "urltestdata.json: " << passed << " of " << cases << " cases pass\n";
}

}  // namespace
}  // namespace orvane
