/*
 * Checks the JSON readers by feeding each one parsed inputs and comparing a one-line rendering of
 * its result. Every reader returns a Result that holds either the value or an error with a
 * message. shown turns that into "= " plus the value or "! " plus the message, and expect_reader
 * runs a table of input and expected pairs through one reader. The tables cover the range edges of
 * the integer readers, wrong JSON types, length limits of sequences, and the tag rules of enums
 * such as event targets, DPI positions and sizes, and item references.
 */
#include "shell/services/json_readers.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace orvane::shell::json_read {
namespace {

using nlohmann::json;

// A reader's outcome as text: "= <value as JSON>" or "! <message>".
template <class T, class Show>
std::string shown(const Result<T>& r, Show show) {
    // A Result tests true when it holds a value, and only then is it dereferenced; otherwise the
    // error's message is shown.
    return r ? "= " + show(*r) : "! " + r.error().message;
}

// One row of a table: JSON text to parse, and the line the reader's outcome must render to.
struct Case {
    const char* input;
    std::string expected;
};

// Inputs go through json::parse, which throws on malformed text, so every input must be valid JSON
// and the only errors under test come from the reader. SCOPED_TRACE tags any failure with the
// input that caused it.
void expect_reader(const std::function<std::string(const json&)>& read,
                   const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read(json::parse(c.input)), c.expected);
    }
}

// Renders a read value as JSON text; a double is always dumped with a fraction, so the integer
// input 3 read by number shows as 3.0.
auto as_json = [](const auto& v) { return json(v).dump(); };

// u32 takes 0 through 4294967295. One past the top, or any negative, is an invalid value, while a
// float, string, boolean, null or object is an invalid type; each message names the value it
// found.
TEST(JsonReaders, Scalars) {
    expect_reader([](const json& v) { return shown(u32(v), as_json); },
                  {
                      {"0", "= 0"},
                      {"4294967295", "= 4294967295"},
                      {"4294967296", "! invalid value: integer `4294967296`, expected u32"},
                      {"-1", "! invalid value: integer `-1`, expected u32"},
                      {"1.5", "! invalid type: floating point `1.5`, expected u32"},
                      {"\"7\"", "! invalid type: string \"7\", expected u32"},
                      {"true", "! invalid type: boolean `true`, expected u32"},
                      {"null", "! invalid type: null, expected u32"},
                      {"{}", "! invalid type: map, expected u32"},
                  });
    // i32 accepts exactly -2147483648 to 2147483647, and one step past either end is an invalid
    // value.
    expect_reader([](const json& v) { return shown(i32(v), as_json); },
                  {
                      {"-2147483648", "= -2147483648"},
                      {"2147483647", "= 2147483647"},
                      {"2147483648", "! invalid value: integer `2147483648`, expected i32"},
                      {"-2147483649", "! invalid value: integer `-2147483649`, expected i32"},
                  });
    // number accepts integers as well as floats, but not numeric strings.
    expect_reader([](const json& v) { return shown(number(v), as_json); },
                  {
                      {"3", "= 3.0"},
                      {"-0.25", "= -0.25"},
                      {"\"3\"", "! invalid type: string \"3\", expected f64"},
                  });
    // boolean does not treat 0 as false.
    expect_reader([](const json& v) { return shown(boolean(v), as_json); },
                  {
                      {"false", "= false"},
                      {"0", "! invalid type: integer `0`, expected a boolean"},
                  });
}

TEST(JsonReaders, Sequences) {
    // bytes reads an array of at most 3 values, each a u8, into a string; the rendering turns each
    // char back into an int.
    auto bytes_of = [](const json& v) {
        return shown(bytes(v, 3), [](const std::string& s) {
            std::vector<int> out(s.begin(), s.end());
            // char may be signed, so the byte 128 comes out as -128, and masking with 0xff gives
            // back 128.
            for (auto& b : out)
                b &= 0xff;
            return json(out).dump();
        });
    };
    // An empty array is accepted, but a string is not taken as a byte sequence even though it
    // holds characters.
    expect_reader(bytes_of, {
                                {"[]", "= []"},
                                {"[0,128,255]", "= [0,128,255]"},
                                {"[0,1,2,3]", "! invalid length 4, expected at most 3 bytes"},
                                {"[1,-1]", "! invalid value: integer `-1`, expected u8"},
                                {"[1,\"2\"]", "! invalid type: string \"2\", expected u8"},
                                {"\"abc\"", "! invalid type: string \"abc\", expected a sequence"},
                            });
    // Empty strings are kept as elements, while a single null element fails the whole read.
    expect_reader([](const json& v) { return shown(texts(v), as_json); },
                  {
                      {R"(["a",""])", R"(= ["a",""])"},
                      {R"(["a",null])", "! invalid type: null, expected a string"},
                  });
}

// kind names the variant and is matched case-sensitively. Window, Webview, WebviewWindow and
// AnyLabel need a string label, while Any and App read with an empty label even when one is given.
TEST(JsonReaders, EventTargets) {
    // Rendered as the kind's name, a colon and the label, so an empty label leaves nothing after
    // the colon.
    auto target_of = [](const json& v) {
        return shown(event_target(v), [](const EventTarget& t) {
            return std::string(event_target_kind_name(t.kind)) + ":" + t.label;
        });
    };
    expect_reader(
        target_of,
        {
            {R"({"kind":"Any"})", "= Any:"},
            {R"({"kind":"Any","label":"ignored"})", "= Any:"},
            {R"({"kind":"App"})", "= App:"},
            {R"({"kind":"AnyLabel","label":"main"})", "= AnyLabel:main"},
            {R"({"kind":"Window","label":"main"})", "= Window:main"},
            {R"({"kind":"Webview","label":"main"})", "= Webview:main"},
            {R"({"kind":"WebviewWindow","label":"x"})", "= WebviewWindow:x"},
            {R"({"kind":"Window"})", "! missing field `label`"},
            {R"({"kind":"Window","label":1})", "! invalid type: integer `1`, expected a string"},
            {R"({"label":"main"})", "! missing field `kind`"},
            {R"({"kind":"window","label":"main"})",
             "! unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, "
             "`Window`, `Webview`, `WebviewWindow`"},
            {R"("main")",
             "! invalid type: string \"main\", expected internally tagged enum "
             "EventTarget"},
        });
}

// A position is an object with one key, Logical or Physical, wrapping x and y. Physical
// coordinates must be i32, so 1.5 fails there, while Logical takes fractions. Both end up as
// floating values, hence -2 shows as -2.0.
TEST(JsonReaders, PositionsSizesAndItemReferences) {
    auto position_of = [](const json& v) {
        return shown(position(v), [](const DpiPosition& p) {
            return std::string(p.unit == Unit::Logical ? "L" : "P") + json({p.x, p.y}).dump();
        });
    };
    // A bare object of x and y counts as a map of two keys rather than one variant, so it fails on
    // its length.
    expect_reader(position_of,
                  {
                      {R"({"Logical":{"x":1.5,"y":-2}})", "= L[1.5,-2.0]"},
                      {R"({"Physical":{"x":-10,"y":20}})", "= P[-10.0,20.0]"},
                      {R"({"Physical":{"x":1.5,"y":0}})",
                       "! invalid type: floating point `1.5`, expected i32"},
                      {R"({"Physical":{"x":1}})", "! missing field `y`"},
                      {R"({"Device":{"x":1,"y":1}})",
                       "! unknown variant `Device`, expected one of `Logical`, `Physical`"},
                      {R"({"x":1,"y":2})",
                       "! invalid length 2, expected enum Position with one member, `Logical` "
                       "or `Physical`"},
                      {R"([1,2])", "! invalid type: sequence, expected enum Position"},
                  });
    // Sizes follow the same one-key shape, and a Physical width is read as a u32, so a negative
    // width fails.
    auto size_of = [](const json& v) {
        return shown(size(v), [](const DpiSize& s) {
            return std::string(s.unit == Unit::Logical ? "L" : "P") +
                   json({s.width, s.height}).dump();
        });
    };
    expect_reader(size_of, {
                               {R"({"Logical":{"width":10,"height":5.5}})", "= L[10.0,5.5]"},
                               {R"({"Physical":{"width":10,"height":5}})", "= P[10.0,5.0]"},
                               {R"({"Physical":{"width":-1,"height":5}})",
                                "! invalid value: integer `-1`, expected u32"},
                           });
    // An item reference is a two-element array of a u32 resource id and an item kind name; arrays
    // of one or three elements fail on length.
    auto ref_of = [](const json& v) {
        return shown(item_ref(v), [](const ItemRef& r) {
            return std::to_string(r.rid) + ":" + std::string(item_kind_name(r.kind));
        });
    };
    expect_reader(ref_of,
                  {
                      {R"([3,"Check"])", "= 3:Check"},
                      {R"([3,"Predefined"])", "= 3:Predefined"},
                      {R"([3])", "! invalid length 1, expected a tuple of size 2"},
                      {R"([3,"Check",1])", "! invalid length 3, expected a tuple of size 2"},
                      {R"(["3","Check"])", "! invalid type: string \"3\", expected u32"},
                      {R"([3,"Radio"])",
                       "! unknown variant `Radio`, expected one of `Menu`, `MenuItem`, "
                       "`Predefined`, `Submenu`, `Check`, `Icon`"},
                  });
}

}  // namespace
}  // namespace orvane::shell::json_read
