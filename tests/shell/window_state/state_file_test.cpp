/*
 * Tests the state-file reader and writer. parse_state_file is fed strings through an istringstream
 * to cover the accepted forms and every rule whose break refuses the whole file. The accepted
 * forms are object or ten-value array entries, unknown members, repeated labels, escapes and
 * extreme integers. serialize_state_file is compared byte for byte and read back. read_state_file
 * is checked on missing paths, special files, links and the size bound. kEntry and kState describe
 * the same window, and entry_with derives altered or broken variants of that one entry.
 */
#include "shell/window_state/state_file.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "shell/window_state/special_files.hpp"
#include "support/temp_dir.hpp"

namespace orvane::shell::window_state {
namespace {

// Member order matches the order of kState's values, which the array form relies on.
const std::string kEntry =
    R"({"width": 800, "height": 600, "x": 10, "y": 20, "prev_x": 1, "prev_y": 2,)"
    R"( "maximized": false, "visible": true, "decorated": true, "fullscreen": false})";
const WindowState kState{800, 600, 10, 20, 1, 2, false, true, true, false};

// The valid entry with some of its text replaced.
std::string entry_with(const std::string& from, const std::string& to) {
    std::string text = kEntry;
    // Only the first occurrence is replaced. entry_with("800", "-1") changes the width alone, and
    // "false" matches maximized, the first boolean.
    text.replace(text.find(from), from.size(), to);
    return text;
}

std::string document(const std::string& entry) {
    return R"({"main": )" + entry + "}";
}

Result<WindowStates> parse(const std::string& text) {
    std::istringstream stream(text);
    return parse_state_file(stream);
}

TEST(StateFileReader, AcceptsBothEntryFormsAndSkipsUnknownMembers) {
    struct Case {
        const char* name;
        std::string text;
        WindowStates expected;
    };
    // The later of two 'main' labels wins: the first has width 1 and is dropped. The extreme case
    // reaches 4294967295 for the unsigned width, and INT32_MIN and INT32_MAX for x and y.
    const Case cases[] = {
        {"object", document(kEntry), {{"main", kState}}},
        {"array of the ten values in member order",
         R"({"main": [800, 600, 10, 20, 1, 2, false, true, true, false]})",
         {{"main", kState}}},
        {"white space around the document", " \n\t" + document(kEntry) + "\n ", {{"main", kState}}},
        {"unknown members of any shape, even twice",
         document(entry_with(R"("x": 10,)",
                             R"("x": 10, "extra": {"a": [1, {"b": null}]}, "more": [[]],)"
                             R"( "extra": "again", "note": 1.5,)")),
         {{"main", kState}}},
        {"a label given twice keeps the later entry",
         R"({"main": )" + entry_with("800", "1") + R"(, "main": )" + kEntry + "}",
         {{"main", kState}}},
        {"several labels, escaped names",
         R"({"main": )" + kEntry + R"(, "tab\t\u00e9": )" + kEntry + "}",
         {{"main", kState}, {"tab\t\xC3\xA9", kState}}},
        {"empty object", "{}", {}},
        {"extreme values",
         document(
             entry_with(R"("width": 800, "height": 600, "x": 10, "y": 20)",
                        R"("width": 4294967295, "height": 0, "x": -2147483648, "y": 2147483647)")),
         {{"main", {4294967295u, 0, INT32_MIN, INT32_MAX, 1, 2, false, true, true, false}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto states = parse(c.text);
        ASSERT_TRUE(states) << states.error().message;
        EXPECT_EQ(*states, c.expected);
    }
}

TEST(StateFileReader, RefusesTheWholeFileWhenAnyRuleBreaks) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Each case breaks one rule. 4294967296 is one above the unsigned 32-bit range, and 2147483648
    // and -2147483649 lie just outside the signed range. Numbers must be plain integers, so 800.0
    // and 8e2 are refused even though they equal whole numbers.
    const Case cases[] = {
        {"missing member", document(entry_with(R"( "prev_y": 2,)", ""))},
        {"member twice", document(entry_with(R"("x": 10,)", R"("x": 10, "x": 11,)"))},
        {"negative width", document(entry_with("800", "-1"))},
        {"fraction as an integer", document(entry_with("800", "1.5"))},
        {"whole number written as a fraction", document(entry_with("800", "800.0"))},
        {"exponent form", document(entry_with("800", "8e2"))},
        {"width above 32 bits", document(entry_with("800", "4294967296"))},
        {"x above the signed range", document(entry_with(R"("x": 10)", R"("x": 2147483648)"))},
        {"x below the signed range", document(entry_with(R"("x": 10)", R"("x": -2147483649)"))},
        {"number for a boolean", document(entry_with("false", "0"))},
        {"text for a number", document(entry_with("800", R"("800")"))},
        {"null for a number", document(entry_with("800", "null"))},
        {"object for a number", document(entry_with("800", "{}"))},
        {"array with nine values", R"({"main": [800, 600, 10, 20, 1, 2, false, true, true]})"},
        {"array with eleven values",
         R"({"main": [800, 600, 10, 20, 1, 2, false, true, true, false, 0]})"},
        {"entry that is not an object", R"({"main": 5})"},
        {"document that is an array", "[" + kEntry + "]"},
        {"trailing data", document(kEntry) + " x"},
        {"a second document", document(kEntry) + "{}"},
        {"one bad entry among good ones",
         R"({"other": )" + kEntry + R"(, "main": )" + entry_with("800", "-800") + "}"},
        {"truncated", document(kEntry).substr(0, 40)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parse(c.text));
    }
}

TEST(StateFileWriter, WritesTheExactLayout) {
    const WindowStates states = {
        {"main", {800, 600, -12, 34, 5, -6, false, true, true, false}},
        {"say \"hi\"\n", {1, 2, 3, 4, 5, 6, true, false, false, true}},
    };
    // Two-space indentation, members in a fixed order and no trailing newline; the second label
    // shows a quote and a newline escaped.
    const std::string expected =
        "{\n"
        "  \"main\": {\n"
        "    \"width\": 800,\n"
        "    \"height\": 600,\n"
        "    \"x\": -12,\n"
        "    \"y\": 34,\n"
        "    \"prev_x\": 5,\n"
        "    \"prev_y\": -6,\n"
        "    \"maximized\": false,\n"
        "    \"visible\": true,\n"
        "    \"decorated\": true,\n"
        "    \"fullscreen\": false\n"
        "  },\n"
        "  \"say \\\"hi\\\"\\n\": {\n"
        "    \"width\": 1,\n"
        "    \"height\": 2,\n"
        "    \"x\": 3,\n"
        "    \"y\": 4,\n"
        "    \"prev_x\": 5,\n"
        "    \"prev_y\": 6,\n"
        "    \"maximized\": true,\n"
        "    \"visible\": false,\n"
        "    \"decorated\": false,\n"
        "    \"fullscreen\": true\n"
        "  }\n"
        "}";
    EXPECT_EQ(serialize_state_file(states), expected);
    // An empty map gives just '{}', with no newline inside.
    EXPECT_EQ(serialize_state_file({}), "{}");

    // Reading the exact layout back yields the same map, so the writer's output is accepted by the
    // reader unchanged.
    auto back = parse(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, states);
}

TEST(StateFileReader, AMissingOrUnreadableFileIsAnError) {
    testing::TempDir dir;
    EXPECT_FALSE(read_state_file(dir.path() / "absent.json"));
    EXPECT_FALSE(read_state_file(dir.path()));  // a folder where the file should be
}

TEST(StateFileReader, AnythingButARegularFileIsRefusedWithoutBlockingAndLeftAsItWas) {
    for (const auto& c : kSpecialCases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const auto file = dir / ".window-state.json";
        const auto thing = place_special(c, file, dir / "dev");
        const auto before = identity_of(thing);
        // Starts as a success, so ASSERT_FALSE can pass only if the read inside the scope replaced
        // it.
        Result<WindowStates> read = WindowStates{};
        {
            Deadline deadline(10);  // a FIFO opened to read waits for a writer
            read = read_state_file(file);
        }
        ASSERT_FALSE(read);
        // The message names the path given, even when that path is a link to the thing.
        EXPECT_EQ(read.error().message, file.string() + " is not a regular file");
        EXPECT_EQ(identity_of(thing), before);
    }
}

TEST(StateFileReader, ReadsAFileThroughItsLinkAndRefusesOneAboveTheBound) {
    testing::TempDir dir;
    testing::write_file(dir / "real.json", document(kEntry));
    std::filesystem::create_symlink(dir / "real.json", dir / "link.json");
    auto through_link = read_state_file(dir / "link.json");
    ASSERT_TRUE(through_link) << through_link.error().message;
    EXPECT_EQ(*through_link, (WindowStates{{"main", kState}}));

    // A valid document one byte above the bound: white space after it.
    std::string large = document(kEntry);
    // Pads with spaces to exactly kMaxStateFileSize + 1 bytes; the expected message shows the
    // bound is 1048576.
    large.append(kMaxStateFileSize + 1 - large.size(), ' ');
    testing::write_file(dir / "large.json", large);
    auto refused = read_state_file(dir / "large.json");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              (dir / "large.json").string() + " is larger than 1048576 bytes");
    // One byte shorter, the file sits exactly at the bound and is accepted, so the bound itself is
    // allowed.
    large.pop_back();
    testing::write_file(dir / "large.json", large);
    EXPECT_TRUE(read_state_file(dir / "large.json"));
}

}  // namespace
}  // namespace orvane::shell::window_state
