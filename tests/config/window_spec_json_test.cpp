/*
 * Checks read_window_spec_json, which parses one window's JSON description into a WindowSpec or
 * returns a single error message that refuses the whole object. window_spec_json_keys lists every
 * accepted key spelling. The same list appears in the unknown-field message, so the tests use it
 * both to probe every key and to build the expected text. The cases pin the defaults,
 * case-insensitive matching of titleBarStyle, how url text picks one of three WindowUrl kinds,
 * duplicate and unknown key handling, the two-coordinate rule for position, and the messages for
 * values of the wrong type or range.
 */
#include "config/window_spec_json.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace orvane::config {
namespace {

// On failure the expectation is recorded and a default WindowSpec is returned, so the caller's
// later checks run on defaults instead of reading a failed result.
WindowSpec read_ok(const std::string& text) {
    auto spec = read_window_spec_json(text);
    EXPECT_TRUE(spec.ok()) << spec.error().message;
    return spec.ok() ? *spec : WindowSpec{};
}

// Returns the message on failure. An unexpected success is recorded and returns "", which no
// expected message equals.
std::string read_error(const std::string& text) {
    auto spec = read_window_spec_json(text);
    EXPECT_FALSE(spec.ok()) << text;
    return spec.ok() ? "" : spec.error().message;
}

TEST(WindowSpecJson, EmptyObjectGivesTheDefaults) {
    WindowSpec spec = read_ok("{}");
    // Comparing with WindowSpec{} shows that "{}" sets nothing; the lines below pin what those
    // defaults are.
    EXPECT_EQ(spec, WindowSpec{});
    EXPECT_EQ(spec.label, "main");
    EXPECT_EQ(spec.url, WindowUrl(AppPath{"index.html"}));
    EXPECT_EQ(spec.title, "Brelo App");
    EXPECT_EQ(spec.width, 800);
    EXPECT_EQ(spec.height, 600);
    EXPECT_TRUE(spec.create);
    EXPECT_TRUE(spec.resizable);
    EXPECT_TRUE(spec.general_autofill_enabled);
    EXPECT_FALSE(spec.user_agent.has_value());
    EXPECT_EQ(spec.title_bar_style, TitleBarStyle::Visible);
    EXPECT_EQ(spec.scroll_bar_style, ScrollBarStyle::Default);
}

TEST(WindowSpecJson, TitleBarStyleIsComparedInLowerCaseAndAnythingElseIsVisible) {
    struct Case {
        const char* text;
        TitleBarStyle style;
    };
    // Only overlay and transparent are recognized, in any letter case. Any other text, including
    // "hidden", the empty string and a leading space, falls back to Visible instead of failing.
    const Case cases[] = {
        {"overlay", TitleBarStyle::Overlay},         {"OverLay", TitleBarStyle::Overlay},
        {"OVERLAY", TitleBarStyle::Overlay},         {"transparent", TitleBarStyle::Transparent},
        {"Transparent", TitleBarStyle::Transparent}, {"visible", TitleBarStyle::Visible},
        {"hidden", TitleBarStyle::Visible},          {"", TitleBarStyle::Visible},
        {" overlay", TitleBarStyle::Visible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto spec = read_ok(std::string(R"({"titleBarStyle":")") + c.text + "\"}");
        EXPECT_EQ(spec.title_bar_style, c.style);
    }
    // A non-string value is still refused, because the fallback covers unknown text only.
    EXPECT_EQ(read_error(R"({"titleBarStyle":2})"), "invalid type: integer `2`, expected a string");
}

TEST(WindowSpecJson, UrlKindFollowsWhetherTheTextIsAnAbsoluteUrlAndItsScheme) {
    struct Case {
        const char* text;
        size_t kind;  // 0 external, 1 application path, 2 custom scheme
        const char* stored;
    };
    // stored is the text window_url_text gives back. External addresses come back normalized with
    // a lower-case scheme and host and a trailing slash; the other kinds come back exactly as
    // written.
    const Case cases[] = {
        {"https://Example.com", 0, "https://example.com/"},
        {"http://127.0.0.1:8080/app?x=1", 0, "http://127.0.0.1:8080/app?x=1"},
        {"brelo://localhost/index.html", 2, "brelo://localhost/index.html"},
        {"file:///tmp/page.html", 2, "file:///tmp/page.html"},
        // A special scheme needs no slashes: these are absolute addresses, not paths.
        {"https:orvane.app", 0, "https://orvane.app/"},
        {"https:///orvane.app", 0, "https://orvane.app/"},
        {"HTTPS://[::1]:8443", 0, "https://[::1]:8443/"},
        {"about:blank", 2, "about:blank"},
        {"data:text/html,hi", 2, "data:text/html,hi"},
        {"index.html", 1, "index.html"},
        {"pages/about.html", 1, "pages/about.html"},
        {"/absolute/path.html", 1, "/absolute/path.html"},
        {"", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto spec = read_ok(std::string(R"({"url":")") + c.text + "\"}");
        EXPECT_EQ(spec.url.index(), c.kind);
        EXPECT_EQ(window_url_text(spec.url), c.stored);
    }
    // Any non-string value fails as matching no URL variant.
    for (const char* value : {"5", "null", "[]", "{}", "true"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(read_error(std::string(R"({"url":)") + value + "}"),
                  "data did not match any variant of untagged enum WebviewUrl");
    }
}

TEST(WindowSpecJson, AcceptsEachKeyInItsCamelAndKebabSpellings) {
    const auto& keys = window_spec_json_keys();
    // There are 101 spellings with no repeats; the set drops duplicates, so equal sizes prove the
    // list has none.
    EXPECT_EQ(keys.size(), 101u);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());

    struct Case {
        const char* json;
        bool (*holds)(const WindowSpec&);
    };
    // disable_input_accessory_view also accepts a snake_case spelling, and windowClassname is
    // accepted in camelCase although its kebab form is refused in a later test.
    const Case cases[] = {
        {R"({"user-agent":"UA"})", [](const WindowSpec& s) { return s.user_agent == "UA"; }},
        {R"({"userAgent":"UA"})", [](const WindowSpec& s) { return s.user_agent == "UA"; }},
        {R"({"drag-drop-enabled":false})",
         [](const WindowSpec& s) { return !s.drag_drop_enabled; }},
        {R"({"min-width":420,"minHeight":600.5})",
         [](const WindowSpec& s) { return s.min_width == 420 && s.min_height == 600.5; }},
        {R"({"title-bar-style":"overlay","hidden-title":true})",
         [](const WindowSpec& s) {
             return s.title_bar_style == TitleBarStyle::Overlay && s.hidden_title;
         }},
        {R"({"traffic-light-position":{"x":12,"y":18}})",
         [](const WindowSpec& s) {
             return s.traffic_light_position == LogicalPosition{12, 18};
         }},
        {R"({"general-autofill-enabled":false})",
         [](const WindowSpec& s) { return !s.general_autofill_enabled; }},
        {R"({"limit-navigations-to-app-bound-domains":true})",
         [](const WindowSpec& s) { return s.limit_navigations_to_app_bound_domains; }},
        {R"({"disable_input_accessory_view":true})",
         [](const WindowSpec& s) { return s.disable_input_accessory_view; }},
        {R"({"disable-input-accessory-view":true})",
         [](const WindowSpec& s) { return s.disable_input_accessory_view; }},
        {R"({"windowClassname":"orvane"})",
         [](const WindowSpec& s) { return s.window_classname == "orvane"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_TRUE(c.holds(read_ok(c.json)));
    }

    // Every listed spelling reaches its field: a value of the wrong kind fails on the value,
    // never as an unknown key.
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        // An object holding an array should fit no field type, so a key fails on its value. The
        // message must not say unknown field, which would mean a listed spelling reaches no field.
        // A key that accepts the object is also allowed.
        auto spec = read_window_spec_json("{\"" + key + "\":{\"bad\":[]}}");
        if (!spec.ok()) {
            EXPECT_EQ(spec.error().message.find("unknown field"), std::string::npos);
        }
    }
}

TEST(WindowSpecJson, KeyGivenTwiceInOneOrTwoSpellingsIsRefused) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Both spellings of a field count as one key. Across spellings the message names the camelCase
    // form in either order, while the same spelling twice names itself, as with `user-agent`.
    // Nested objects are checked too, as with x given twice inside trafficLightPosition.
    const Case cases[] = {
        {R"({"userAgent":"a","user-agent":"b"})", "duplicate field `userAgent`"},
        {R"({"userAgent":"a","userAgent":"b"})", "duplicate field `userAgent`"},
        {R"({"user-agent":"a","user-agent":"b"})", "duplicate field `user-agent`"},
        {R"({"disable_input_accessory_view":true,"disableInputAccessoryView":true})",
         "duplicate field `disableInputAccessoryView`"},
        {R"({"width":1,"width":2})", "duplicate field `width`"},
        {R"({"trafficLightPosition":{"x":1,"x":2,"y":3}})", "duplicate field `x`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(read_error(c.json), c.error);
    }
}

TEST(WindowSpecJson, UnknownKeyIsRefusedWithEveryAcceptedSpelling) {
    // With keys starting at "label", the text reads "unknown field `window-classname`, expected
    // one of `label`, …" and ends with `general-autofill-enabled`, every spelling in list order,
    // backquoted and separated by ", ".
    std::string expected = "unknown field `window-classname`, expected one of ";
    const auto& keys = window_spec_json_keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        expected += (i ? ", `" : "`") + keys[i] + "`";
    }
    // The kebab form of windowClassname is not among the accepted spellings, so it is refused even
    // beside a valid label.
    EXPECT_EQ(read_error(R"({"label":"main","window-classname":"x"})"), expected);
    EXPECT_EQ(keys.front(), "label");
    EXPECT_EQ(keys.back(), "general-autofill-enabled");
    // Matching is exact and case-sensitive. A capital letter, a snake_case form that is not
    // listed, a run-together form and the empty key are all unknown.
    for (const char* key : {"Width", "user_agent", "titlebarstyle", "min_width", ""}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(read_error(std::string("{\"") + key + "\":1}").rfind("unknown field `", 0), 0u);
    }
}

TEST(WindowSpecJson, PositionCountsOnlyWhenBothCoordinatesAreGiven) {
    // x alone is kept in its field, but position() needs both coordinates and gives nothing.
    WindowSpec only_x = read_ok(R"({"x":10})");
    EXPECT_EQ(only_x.x, 10);
    EXPECT_FALSE(only_x.position().has_value());
    EXPECT_FALSE(read_ok(R"({"y":10})").position().has_value());
    // Coordinates may be negative and fractional.
    EXPECT_EQ(read_ok(R"({"x":10,"y":-20.5})").position(), (LogicalPosition{10, -20.5}));
}

TEST(WindowSpecJson, ValuesOfTheSmallerTypes) {
    struct Case {
        const char* json;
        bool (*holds)(const WindowSpec&);
    };
    // preventOverflow takes either a boolean or a width/height margin.
    const Case cases[] = {
        {R"({"preventOverflow":true})",
         [](const WindowSpec& s) { return s.prevent_overflow == PreventOverflow(true); }},
        {R"({"preventOverflow":{"width":10,"height":20}})",
         [](const WindowSpec& s) {
             return s.prevent_overflow == PreventOverflow(OverflowMargin{10, 20});
         }},
        {R"({"theme":"dark"})", [](const WindowSpec& s) { return s.theme == Theme::Dark; }},
        {R"({"theme":null})", [](const WindowSpec& s) { return !s.theme.has_value(); }},
        {R"({"backgroundColor":[1,2,3]})",
         [](const WindowSpec& s) {
             // A three-element color gets alpha 255, while a fourth element sets alpha itself.
             return s.background_color == Color{1, 2, 3, 255};
         }},
        {R"({"backgroundColor":[1,2,3,4]})",
         [](const WindowSpec& s) {
             return s.background_color == Color{1, 2, 3, 4};
         }},
        {R"({"backgroundThrottling":"suspend"})",
         [](const WindowSpec& s) {
             return s.background_throttling == BackgroundThrottling::Suspend;
         }},
        {R"({"scrollBarStyle":"fluentOverlay"})",
         [](const WindowSpec& s) { return s.scroll_bar_style == ScrollBarStyle::FluentOverlay; }},
        {R"({"dataStoreIdentifier":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,255]})",
         [](const WindowSpec& s) {
             // dataStoreIdentifier must hold exactly 16 byte values; reading index 15 checks that
             // the last one arrived.
             return s.data_store_identifier && (*s.data_store_identifier)[15] == 255;
         }},
        {R"({"dataDirectory":"/tmp/orvane"})",
         [](const WindowSpec& s) { return s.data_directory == "/tmp/orvane"; }},
        {R"({"proxyUrl":"socks5://127.0.0.1:1080"})",
         [](const WindowSpec& s) { return s.proxy_url && s.proxy_url->port == 1080; }},
        {R"({"windowEffects":{"effects":["sidebar"],"radius":4,"color":[0,0,0,128]}})",
         [](const WindowSpec& s) {
             // The effects color is accepted with four elements, and state stays unset when it is
             // not given.
             return s.window_effects && s.window_effects->effects.size() == 1 &&
                    s.window_effects->radius == 4 && !s.window_effects->state;
         }},
        {R"({"devtools":false})", [](const WindowSpec& s) { return s.devtools == false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_TRUE(c.holds(read_ok(c.json)));
    }
}

TEST(WindowSpecJson, WrongValuesRefuseTheWholeObject) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Any single bad value refuses the whole object with no partial WindowSpec. Width is read as
    // f64, so "800" written as a string fails on its type rather than being converted.
    const Case cases[] = {
        {"[]", "invalid type: sequence, expected struct WindowSpec"},
        {R"({"width":"800"})", "invalid type: string \"800\", expected f64"},
        {R"({"center":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"label":null})", "invalid type: null, expected a string"},
        {R"({"theme":"Dark"})", "unknown variant `Dark`, expected `light` or `dark`"},
        {R"({"backgroundThrottling":"off"})",
         "unknown variant `off`, expected one of `disabled`, `suspend`, `throttle`"},
        {R"({"backgroundColor":[1,2,300]})", "invalid value: integer `300`, expected u8"},
        {R"({"preventOverflow":{"width":-1,"height":0}})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"preventOverflow":{"width":1}})", "missing field `height`"},
        {R"({"preventOverflow":"yes"})",
         "data did not match any variant of untagged enum PreventOverflowConfig"},
        {R"({"trafficLightPosition":{"x":1}})", "missing field `y`"},
        {R"({"dataStoreIdentifier":[1,2,3]})", "invalid length 3, expected an array of length 16"},
        {R"({"proxyUrl":"not a url"})", nullptr},
        {"{", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error = read_error(c.json);
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
    }
}

}  // namespace
}  // namespace orvane::config
