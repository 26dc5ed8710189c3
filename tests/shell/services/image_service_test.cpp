/*
 * Tests the image service and the resources service, which share one ResourceTables holding a
 * table per web view. The fixture configures the windows "main" and "other", registers a
 * ResourcesService over the shared tables with the app, and runs the app. It calls the image
 * service and its own resources member directly. Images are made with new and read back with rgba
 * and size. Closing a resource, or destroying its window, removes the resource from its web view's
 * table.
 */
#include "shell/services/image_service.hpp"

#include <gtest/gtest.h>

#include "shell/services/image.hpp"
#include "shell/services/resources_service.hpp"
#include "support/headless_app.hpp"
#include "support/service_call.hpp"

namespace orvane::shell {
namespace {

using nlohmann::json;
using namespace orvane::testing;

// The image and resources services over one set of tables, with the windows "main" and
// "other".
struct ImageFixture : ::testing::Test {
    ImageFixture() {
        for (const char* label : {"main", "other"}) {
            host::WindowAttributes window;
            window.label = label;
            windows.push_back(window);
        }
        // The windows have to be configured before run, which creates them.
        h.app->set_configured_windows(windows);
        // The app gets its own ResourcesService over the same tables, separate from the resources
        // member called below.
        h.app->add_service(std::make_shared<ResourcesService>(tables));
        h.app->run(nullptr);
    }

    std::string call(host::Service& service, const std::string& command, const json& body,
                     const std::string& webview = "main") {
        // The same label is passed for both of the call's last two fields, so calls act for the
        // web view of that window.
        return outcome_text(call_service(*h.app, service, {command, body, webview, webview}));
    }
    std::string image(const std::string& command, const json& body,
                      const std::string& webview = "main") {
        return call(images, command, body, webview);
    }
    // The resource id of a new image, or 0.
    uint32_t make(const json& rgba, uint32_t width, uint32_t height,
                  const std::string& webview = "main") {
        auto text = image("new", {{"rgba", rgba}, {"width", width}, {"height", height}}, webview);
        // Parses the id from the text after "ok "; any error gives 0.
        return text.rfind("ok ", 0) == 0 ? json::parse(text.substr(3)).get<uint32_t>() : 0;
    }

    HeadlessApp h;
    std::vector<host::WindowAttributes> windows;
    // Declared before images and resources, so the shared tables exist when those members are
    // built from them.
    std::shared_ptr<ResourceTables> tables = std::make_shared<ResourceTables>();
    ImageService images{tables};
    ResourcesService resources{tables};
};

TEST_F(ImageFixture, NewImageRoundTripsThroughRgbaAndSize) {
    auto rid = make({1, 2, 3, 255}, 1, 1);
    ASSERT_NE(rid, 0u);
    EXPECT_EQ(image("rgba", {{"rid", rid}}), raw({1, 2, 3, 255}));
    EXPECT_EQ(image("size", {{"rid", rid}}), ok(R"({"width":1,"height":1})"));

    // A 3x2 image needs 3*2*4 = 24 bytes; each byte here is 7.
    auto wide = make(json(std::vector<int>(3 * 2 * 4, 7)), 3, 2);
    EXPECT_EQ(image("size", {{"rid", wide}}), ok(R"({"width":3,"height":2})"));
    EXPECT_NE(wide, rid);
}

TEST_F(ImageFixture, RgbaMustMatchTheDimensionsExactly) {
    struct Case {
        json rgba;
        uint32_t width, height;
        std::string expected;
    };
    // The byte count must equal width*height*4 exactly. The limit is 67108864 bytes. 4097x4096
    // needs 4097*4096*4 = 67125248 bytes, which is just over it, so it is refused before the data
    // length is compared.
    const Case cases[] = {
        {{1, 2, 3}, 1, 1, error("an image of 1x1 pixels needs 4 bytes of RGBA data, not 3")},
        {{1, 2, 3, 4, 5}, 1, 1, error("an image of 1x1 pixels needs 4 bytes of RGBA data, not 5")},
        {json::array(), 2, 2, error("an image of 2x2 pixels needs 16 bytes of RGBA data, not 0")},
        // In 32-bit arithmetic these would need 0 bytes.
        {json::array(), 65536, 65536,
         error("an image of 65536x65536 pixels is larger than the limit of 67108864 bytes of "
               "RGBA data")},
        {json::array(), 32768, 32768,
         error("an image of 32768x32768 pixels is larger than the limit of 67108864 bytes of "
               "RGBA data")},
        {json::array(), 4294967295u, 4294967295u,
         error("an image of 4294967295x4294967295 pixels is larger than the limit of 67108864 "
               "bytes of RGBA data")},
        {json::array(), 4097, 4096,
         error("an image of 4097x4096 pixels is larger than the limit of 67108864 bytes of "
               "RGBA data")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(image("new", {{"rgba", c.rgba}, {"width", c.width}, {"height", c.height}}),
                  c.expected);
    }
    // No pixels, no bytes: an empty image is consistent.
    EXPECT_NE(make(json::array(), 0, 5), 0u);
}

TEST_F(ImageFixture, ArgumentDecoding) {
    struct Case {
        std::string command, body, expected;
    };
    // Each element of rgba must fit in a u8, and width, height and rid must be u32 values. A
    // string is refused even where it holds digits or could stand for bytes.
    const Case cases[] = {
        {"new", R"({"width":1,"height":1})", error("command new missing required key rgba")},
        {"new", R"({"rgba":[0,0,0,256],"width":1,"height":1})",
         error("invalid args `rgba` for command `new`: invalid value: integer `256`, expected "
               "u8")},
        {"new", R"({"rgba":[0,0,0,0],"width":-1,"height":1})",
         error("invalid args `width` for command `new`: invalid value: integer `-1`, expected "
               "u32")},
        {"new", R"({"rgba":[0,0,0,0],"width":1,"height":4294967296})",
         error("invalid args `height` for command `new`: invalid value: integer `4294967296`, "
               "expected u32")},
        {"new", R"({"rgba":"AAAA","width":1,"height":1})",
         error("invalid args `rgba` for command `new`: invalid type: string \"AAAA\", expected "
               "a sequence")},
        {"size", R"({"rid":"1"})",
         error("invalid args `rid` for command `size`: invalid type: string \"1\", expected "
               "u32")},
        {"rgba", "{}", error("command rgba missing required key rid")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.body);
        EXPECT_EQ(image(c.command, json::parse(c.body)), c.expected);
    }
    // A raw byte body is refused, because rgba has to be a named argument.
    EXPECT_EQ(outcome_text(call_service(*h.app, images, {"new", host::RawBody{"\1\2\3\4"}})),
              error("command new expected a value for key rgba but the IPC call used a bytes "
                    "payload"));
}

TEST_F(ImageFixture, DecodingIsNotPartOfThisBuild) {
    // Both commands answer with the same kNoImageDecoding error, whatever bytes or path they are
    // given.
    EXPECT_EQ(image("from_bytes", {{"bytes", {137, 80, 78, 71}}}), error(kNoImageDecoding));
    EXPECT_EQ(image("from_path", {{"path", "/usr/share/icons/a.png"}}), error(kNoImageDecoding));
    EXPECT_NE(std::string(kNoImageDecoding).find("ICO or PNG"), std::string::npos);
    // from_file is not one of the image service's commands.
    EXPECT_EQ(image("from_file", json::object()), kNotHandled);
}

TEST_F(ImageFixture, ResourcesAreClosedOrGoWithTheirWebview) {
    auto rid = make({9, 9, 9, 9}, 1, 1);
    ASSERT_NE(rid, 0u);
    // Each web view has its own table.
    EXPECT_EQ(image("size", {{"rid", rid}}, "other"), error(invalid_resource_message(rid)));
    EXPECT_EQ(call(resources, "close", {{"rid", rid}}, "other"),
              error(invalid_resource_message(rid)));

    // Closing in the web view that owns the id succeeds. After that, reading the image, closing it
    // again or closing an id that was never issued all give the invalid-resource message.
    EXPECT_EQ(call(resources, "close", {{"rid", rid}}), ok("null"));
    EXPECT_EQ(image("rgba", {{"rid", rid}}),
              error("The resource id " + std::to_string(rid) + " is invalid."));
    EXPECT_EQ(call(resources, "close", {{"rid", rid}}), error(invalid_resource_message(rid)));
    EXPECT_EQ(call(resources, "close", {{"rid", 4000000000u}}),
              error("The resource id 4000000000 is invalid."));
    EXPECT_EQ(call(resources, "close", json::object()),
              error("command close missing required key rid"));
    // The resources service answers close but not drop.
    EXPECT_EQ(call(resources, "drop", {{"rid", 1}}), kNotHandled);

    // When the window "other" is destroyed, its web view's images go with it.
    auto kept = make({1, 1, 1, 1}, 1, 1);
    auto gone = make({2, 2, 2, 2}, 1, 1, "other");
    // A weak pointer shows whether the resource object itself is freed, not only removed from
    // lookup.
    std::weak_ptr<Resource> watch = tables->table("other")->get(gone);
    ASSERT_FALSE(watch.expired());
    // No close listener is registered, so "other" is destroyed and its web view's table goes with
    // it, while "main"'s image stays readable.
    h.backend->request_close("other");
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(image("rgba", {{"rid", kept}}), raw({1, 1, 1, 1}));
    // A late call from the web view that is gone finds nothing and leaves nothing behind.
    EXPECT_EQ(image("size", {{"rid", gone}}, "other"), error(invalid_resource_message(gone)));
    // The failed lookup for "other" did not create a new table.
    EXPECT_EQ(tables->find("other"), nullptr);
}

}  // namespace
}  // namespace orvane::shell
