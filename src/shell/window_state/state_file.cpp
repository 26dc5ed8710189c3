/*
 * Reads and writes the window state file: a JSON object mapping each label to an entry. An entry
 * is either an object of the ten named members or an array of the ten values in `kMembers` order.
 * `read_state_file` reads the bytes with a size cap and passes them to `parse_state_file`. That
 * streams them through `StateFileReader`, a SAX state machine that checks every value's type and
 * range as it arrives. `serialize_state_file` writes the object form by hand, with the members in
 * the same order.
 */
#include "shell/window_state/state_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/window_state/regular_file.hpp"

namespace orvane::shell::window_state {

namespace {

using nlohmann::json;

constexpr size_t kMemberCount = 10;
// The order is load-bearing. `store` chooses the field type by index (0-1 u32, 2-5 i32, 6-9 bool),
// and the array form of an entry is read positionally in this order.
constexpr std::array<std::string_view, kMemberCount> kMembers = {
    "width",  "height",    "x",       "y",         "prev_x",
    "prev_y", "maximized", "visible", "decorated", "fullscreen",
};

std::optional<size_t> member_index(std::string_view name) {
    for (size_t i = 0; i < kMembers.size(); ++i) {
        if (kMembers[i] == name) return i;
    }
    return std::nullopt;
}

// One scalar as the reader sees it: a boolean, or an integer with its sign kept apart so that
// every 64-bit value the parser gives can be range-checked without conversion.
struct Scalar {
    // Other covers null, floats, strings and binary values; `store` rejects it for every field.
    enum class Kind { Boolean, Negative, NonNegative, Other } kind;
    bool boolean = false;
    int64_t negative = 0;
    uint64_t non_negative = 0;
};

// Stores a scalar in the field it belongs to, or says why it does not fit.
std::optional<std::string> store(WindowState& state, size_t index, const Scalar& value) {
    // Example: width -1 arrives as Negative and is refused as "expected u32". x = 2147483648 is
    // NonNegative above INT32_MAX and is refused as "expected i32". x = -5 is stored as -5.
    const std::string_view name = kMembers[index];
    if (index < 2) {
        if (value.kind != Scalar::Kind::NonNegative ||
            value.non_negative > std::numeric_limits<uint32_t>::max()) {
            return "invalid value for `" + std::string(name) + "`, expected u32";
        }
        uint32_t v = static_cast<uint32_t>(value.non_negative);
        (index == 0 ? state.width : state.height) = v;
        return std::nullopt;
    }
    if (index < 6) {
        int64_t v = 0;
        if (value.kind == Scalar::Kind::NonNegative &&
            value.non_negative <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            v = static_cast<int64_t>(value.non_negative);
        } else if (value.kind == Scalar::Kind::Negative &&
                   value.negative >= std::numeric_limits<int32_t>::min()) {
            v = value.negative;
        } else {
            return "invalid value for `" + std::string(name) + "`, expected i32";
        }
        // Indices 2 to 5 map in order onto x, y, prev_x and prev_y.
        int32_t* fields[] = {&state.x, &state.y, &state.prev_x, &state.prev_y};
        *fields[index - 2] = static_cast<int32_t>(v);
        return std::nullopt;
    }
    if (value.kind != Scalar::Kind::Boolean) {
        return "invalid type for `" + std::string(name) + "`, expected a boolean";
    }
    // Indices 6 to 9 map in order onto maximized, visible, decorated and fullscreen.
    bool* fields[] = {&state.maximized, &state.visible, &state.decorated, &state.fullscreen};
    *fields[index - 6] = value.boolean;
    return std::nullopt;
}

// Reads the document as it streams past, without building it, so a member that is skipped
// costs nothing to keep.
class StateFileReader : public nlohmann::json_sax<json> {
  public:
    // Complete entries only; after a failure, `parse_state_file` drops whatever is here.
    WindowStates states;
    // `fail` overwrites it, but `parse_error` sets it only when it is empty, so the reader's own
    // reason wins over the parser's.
    std::optional<std::string> failure;

    bool null() override { return scalar({Scalar::Kind::Other}); }
    bool boolean(bool value) override {
        Scalar s{Scalar::Kind::Boolean};
        s.boolean = value;
        return scalar(s);
    }
    bool number_integer(number_integer_t value) override {
        // The parser gives non-negative integers as unsigned; "-0" arrives here as 0.
        if (value >= 0) return number_unsigned(static_cast<number_unsigned_t>(value));
        Scalar s{Scalar::Kind::Negative};
        s.negative = value;
        return scalar(s);
    }
    bool number_unsigned(number_unsigned_t value) override {
        Scalar s{Scalar::Kind::NonNegative};
        s.non_negative = value;
        return scalar(s);
    }
    // A float is refused even when it is integral, such as 1.0.
    bool number_float(number_float_t, const string_t&) override {
        return scalar({Scalar::Kind::Other});
    }
    bool string(string_t&) override { return scalar({Scalar::Kind::Other}); }
    bool binary(binary_t&) override { return scalar({Scalar::Kind::Other}); }

    // Outside the three accepted places, an object fails. Examples are an object as a member's
    // value, or a second top-level object.
    bool start_object(std::size_t) override {
        switch (at_) {
            case At::Start:
                at_ = At::Labels;
                return true;
            case At::Entry:
                at_ = At::EntryMembers;
                return true;
            case At::Skip:
                ++skip_depth_;
                return true;
            default:
                return fail("invalid type: map, expected a window state value");
        }
    }
    bool key(string_t& name) override {
        switch (at_) {
            case At::Labels:
                label_ = name;
                // Each label starts from a fresh entry and a cleared seen set, so members of an
                // earlier entry cannot leak in.
                entry_ = WindowState{};
                seen_.reset();
                at_ = At::Entry;
                return true;
            case At::EntryMembers:
                if (auto index = member_index(name)) {
                    if (seen_.test(*index)) return fail("duplicate field `" + name + "`");
                    seen_.set(*index);
                    member_ = *index;
                    at_ = At::Member;
                } else {
                    // An unknown member's value is skipped. Depth 0 means a scalar value ends the
                    // skip at once in `scalar`; an object or array value is counted down in
                    // `leave_skipped`.
                    at_ = At::Skip;
                    skip_depth_ = 0;
                }
                return true;
            // Keys inside a skipped value belong to it and are ignored.
            case At::Skip:
                return true;
            default:
                return fail("unexpected member name");
        }
    }
    bool end_object() override {
        switch (at_) {
            case At::Labels:
                at_ = At::Done;
                return true;
            case At::EntryMembers:
                // All ten members are required in the object form; unknown extra members are
                // allowed.
                for (size_t i = 0; i < kMemberCount; ++i) {
                    if (!seen_.test(i))
                        return fail("missing field `" + std::string(kMembers[i]) + "`");
                }
                return finish_entry();
            case At::Skip:
                return leave_skipped();
            default:
                return fail("unexpected end of object");
        }
    }
    // The array form is allowed only as an entry's value; arrays anywhere else fail, except inside
    // a skipped member.
    bool start_array(std::size_t) override {
        switch (at_) {
            case At::Entry:
                at_ = At::EntryArray;
                member_ = 0;
                return true;
            case At::Skip:
                ++skip_depth_;
                return true;
            default:
                return fail("invalid type: sequence, expected a window state value");
        }
    }
    bool end_array() override {
        switch (at_) {
            case At::EntryArray:
                // Too few values are caught here; too many are caught in `scalar` before storing.
                if (member_ != kMemberCount) return fail("invalid length, expected 10 elements");
                return finish_entry();
            case At::Skip:
                return leave_skipped();
            default:
                return fail("unexpected end of array");
        }
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // Returning false stops the parse.
        if (!failure) failure = error.what();
        return false;
    }

  private:
    // Start is before the top-level object, Labels is inside it, and Entry comes after a label's
    // key. EntryMembers, Member and EntryArray are inside an entry. Skip is inside an unknown
    // member's value, and Done follows the top-level object.
    enum class At { Start, Labels, Entry, EntryMembers, Member, EntryArray, Skip, Done };

    // A scalar is accepted only as a member value, as an array element, or inside a skipped value.
    // A top-level scalar, or a scalar entry, fails.
    bool scalar(const Scalar& value) {
        switch (at_) {
            case At::Member:
                if (auto why = store(entry_, member_, value)) return fail(*why);
                at_ = At::EntryMembers;
                return true;
            case At::EntryArray:
                if (member_ >= kMemberCount) return fail("invalid length, expected 10 elements");
                if (auto why = store(entry_, member_, value)) return fail(*why);
                ++member_;
                return true;
            case At::Skip:
                // A scalar at depth 0 is the whole value of the unknown member; a deeper one is
                // part of a nested value.
                if (skip_depth_ == 0) at_ = At::EntryMembers;
                return true;
            default:
                return fail("invalid type, expected a map of window states");
        }
    }
    bool finish_entry() {
        // The entry is stored only once it is complete, so a failure inside an entry leaves
        // `states` without it.
        states[label_] = entry_;  // a label given twice keeps its later entry
        at_ = At::Labels;
        return true;
    }
    bool leave_skipped() {
        // Example: "extra": {"a": [1]} raises the depth to 1 at the object and 2 at the array,
        // then brings it back to 1 and 0, returning to the entry's members.
        if (--skip_depth_ == 0) at_ = At::EntryMembers;
        return true;
    }
    bool fail(std::string why) {
        failure = std::move(why);
        return false;
    }

    At at_ = At::Start;
    std::string label_;
    WindowState entry_;
    std::bitset<kMemberCount> seen_;
    size_t member_ = 0;
    // The nesting depth inside a skipped member's value.
    int skip_depth_ = 0;
};

void append_json_string(std::string& out, const std::string& text) {
    // Indentation -1 gives one line, and ensure_ascii false writes non-ASCII text as UTF-8. The
    // replace handler puts U+FFFD in place of invalid UTF-8, so such a label reads back changed.
    out += json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

Result<WindowStates> parse_state_file(std::istream& text) {
    StateFileReader reader;
    bool ok = false;
    try {
        // Strict mode makes trailing content after the top-level object an error. Empty input
        // reaches `parse_error`.
        ok = json::sax_parse(text, &reader, json::input_format_t::json, true);
    } catch (const std::exception& error) {
        // The parser's own failures, and read errors the stream raises (a folder, EIO).
        return Error{error.what()};
    }
    // A false result with no reason recorded gets the generic text.
    if (!ok) return Error{reader.failure.value_or("invalid window state file")};
    return std::move(reader.states);
}

Result<WindowStates> read_state_file(const std::filesystem::path& file) {
    auto fd = open_regular_file(file, O_RDONLY);
    if (!fd) return fd.error();
    std::string text;
    std::array<char, 8192> buffer{};
    for (;;) {
        // The file is read through the descriptor that `open_regular_file` checked, never by path
        // again.
        ssize_t got = ::read(fd->get(), buffer.data(), buffer.size());
        if (got < 0) {
            // An interrupted read is retried instead of failing the load.
            if (errno == EINTR) continue;
            return system_error("failed to read", file, errno);
        }
        if (got == 0) break;
        text.append(buffer.data(), static_cast<size_t>(got));
        // The size is checked after each chunk, so at most kMaxStateFileSize plus one buffer is
        // held before giving up.
        if (text.size() > kMaxStateFileSize) {
            return Error{file.string() + " is larger than " + std::to_string(kMaxStateFileSize) +
                         " bytes"};
        }
    }
    std::istringstream stream(std::move(text));
    return parse_state_file(stream);
}

// Entries come in the iteration order of WindowStates, and members in the order `kMembers` lists
// them. `parse_state_file` therefore reads the output back, apart from labels changed by UTF-8
// replacement.
std::string serialize_state_file(const WindowStates& states) {
    if (states.empty()) return "{}";
    std::string out = "{\n";
    bool first_entry = true;
    for (const auto& [label, state] : states) {
        if (!first_entry) out += ",\n";
        first_entry = false;
        out += "  ";
        append_json_string(out, label);
        out += ": {\n";
        // Taking int64_t prints both the uint32_t sizes and the int32_t coordinates exactly.
        auto number = [&](std::string_view name, int64_t value, bool last = false) {
            out += "    \"";
            out += name;
            out += "\": ";
            out += std::to_string(value);
            out += last ? "\n" : ",\n";
        };
        auto flag = [&](std::string_view name, bool value, bool last = false) {
            out += "    \"";
            out += name;
            out += "\": ";
            out += value ? "true" : "false";
            out += last ? "\n" : ",\n";
        };
        number("width", state.width);
        number("height", state.height);
        number("x", state.x);
        number("y", state.y);
        number("prev_x", state.prev_x);
        number("prev_y", state.prev_y);
        flag("maximized", state.maximized);
        flag("visible", state.visible);
        flag("decorated", state.decorated);
        // Only the last member is written without a trailing comma, keeping the output valid JSON.
        flag("fullscreen", state.fullscreen, true);
        out += "  }";
    }
    out += "\n}";
    return out;
}

}  // namespace orvane::shell::window_state
