/*
 * Reads a JSON object of window settings into a WindowSpec, down to nested values such as colours,
 * positions, margins and effects. Each value type has its own read_value overload. The
 * kWindowFields table pairs each top-level key with a member reader, and window_keys builds the
 * accepted spellings from it once. read_window_spec_json hands the text, fields and keys to
 * read_record_json. That read refuses unknown top-level keys, while the nested position, margin
 * and effects records ignore theirs.
 */
#include "config/window_spec_json.hpp"

#include "base/ascii.hpp"
#include "config/json_fields.hpp"
#include "config/json_values.hpp"

namespace orvane::config {

using nlohmann::json;

// Readers of the window's own value types. They live in this namespace so that the generic
// readers find them.

Status read_value(const json& value, WindowUrl& out) {
    // Any non-string gets this one message whatever its JSON kind; a string never fails, since
    // read_window_url returns an application path for text that is not a URL.
    if (!value.is_string())
        return Error{"data did not match any variant of untagged enum WebviewUrl"};
    // get_ref reads the stored string in place instead of converting it into a new one.
    out = read_window_url(value.get_ref<const std::string&>());
    return {};
}

// Any text but "overlay" and "transparent", in any mix of capitals, is the visible title bar.
Status read_value(const json& value, TitleBarStyle& out) {
    std::string text;
    // A non-string fails with the string reader's error and out is left as it was.
    if (auto read = read_value(value, text); !read) return read;
    text = ascii_lowercase(text);
    out = text == "overlay"       ? TitleBarStyle::Overlay
          : text == "transparent" ? TitleBarStyle::Transparent
                                  : TitleBarStyle::Visible;
    return {};
}

Status read_value(const json& value, Theme& out) {
    // Function-local static constexpr, so the name table is fixed at compile time and shared by
    // every call.
    static constexpr std::pair<std::string_view, Theme> kNames[] = {{"light", Theme::Light},
                                                                    {"dark", Theme::Dark}};
    return read_named(value, out, kNames);
}

Status read_value(const json& value, BackgroundThrottling& out) {
    static constexpr std::pair<std::string_view, BackgroundThrottling> kNames[] = {
        {"disabled", BackgroundThrottling::Disabled},
        {"suspend", BackgroundThrottling::Suspend},
        {"throttle", BackgroundThrottling::Throttle},
    };
    return read_named(value, out, kNames);
}

Status read_value(const json& value, ScrollBarStyle& out) {
    static constexpr std::pair<std::string_view, ScrollBarStyle> kNames[] = {
        {"default", ScrollBarStyle::Default}, {"fluentOverlay", ScrollBarStyle::FluentOverlay}};
    return read_named(value, out, kNames);
}

// [red, green, blue] or [red, green, blue, alpha]; without alpha the colour is opaque.
Status read_value(const json& value, Color& out) {
    // The size is checked before any element is read, so [1, 2] or a five-element array fails
    // without touching out.
    if (!value.is_array() || value.size() < 3 || value.size() > 4) {
        return invalid_json_type(value, "a colour as [red, green, blue, alpha]");
    }
    // Channels fill a local Color first, so an element that fails its uint8_t read leaves out
    // unchanged; with [10, 20, 30] the loop runs for i = 0, 1, 2 and alpha keeps Color's default.
    Color color;
    // Index i of the JSON array writes the i-th pointer, and the size check keeps i below four.
    uint8_t* channels[] = {&color.red, &color.green, &color.blue, &color.alpha};
    for (size_t i = 0; i < value.size(); ++i) {
        if (auto read = read_value(value[i], *channels[i]); !read) return read;
    }
    out = color;
    return {};
}

const RecordField<LogicalPosition> kPositionFields[] = {
    {"x", read_member<&LogicalPosition::x>, true},
    {"y", read_member<&LogicalPosition::y>, true},
};

Status read_value(const json& value, LogicalPosition& out) {
    // Built on the first call only and then reused, with a single spelling per key, so only "x"
    // and "y" match.
    static const JsonKeyTable keys = single_spelling_keys(kPositionFields);
    // Extra keys in a position object are skipped, unlike the top-level window object, which
    // refuses them.
    return read_record(value, kPositionFields, keys, UnknownKeys::Ignore, "LogicalPosition", out);
}

const RecordField<OverflowMargin> kMarginFields[] = {
    {"width", read_member<&OverflowMargin::width>, true},
    {"height", read_member<&OverflowMargin::height>, true},
};

// A flag, or a margin object.
Status read_value(const json& value, PreventOverflow& out) {
    // true or false is taken as the flag form without looking further.
    if (value.is_boolean()) {
        out = value.get<bool>();
        return {};
    }
    // Numbers, strings, arrays and null all land here with the untagged-variant message.
    if (!value.is_object()) {
        return Error{"data did not match any variant of untagged enum PreventOverflowConfig"};
    }
    static const JsonKeyTable keys = single_spelling_keys(kMarginFields);
    // Read into a local margin so a failing record leaves out as it was.
    OverflowMargin margin;
    if (auto read =
            read_record(value, kMarginFields, keys, UnknownKeys::Ignore, "OverflowMargin", margin);
        !read) {
        return read;
    }
    out = margin;
    return {};
}

// No entry here sets the third slot that the position and margin fields set to true.
const RecordField<WindowEffects> kEffectsFields[] = {
    {"effects", read_member<&WindowEffects::effects>},
    {"state", read_member<&WindowEffects::state>},
    {"radius", read_member<&WindowEffects::radius>},
    {"color", read_member<&WindowEffects::color>},
};

Status read_value(const json& value, WindowEffects& out) {
    static const JsonKeyTable keys = single_spelling_keys(kEffectsFields);
    // Unknown keys inside windowEffects are ignored as in the other nested records.
    return read_record(value, kEffectsFields, keys, UnknownKeys::Ignore, "WindowEffects", out);
}

namespace {

using Field = RecordField<WindowSpec>;

// In declared order; the key is the field's camel-case name.
const Field kWindowFields[] = {
    {"label", read_member<&WindowSpec::label>},
    {"create", read_member<&WindowSpec::create>},
    {"url", read_member<&WindowSpec::url>},
    {"userAgent", read_member<&WindowSpec::user_agent>},
    {"dragDropEnabled", read_member<&WindowSpec::drag_drop_enabled>},
    {"center", read_member<&WindowSpec::center>},
    {"x", read_member<&WindowSpec::x>},
    {"y", read_member<&WindowSpec::y>},
    {"width", read_member<&WindowSpec::width>},
    {"height", read_member<&WindowSpec::height>},
    {"minWidth", read_member<&WindowSpec::min_width>},
    {"minHeight", read_member<&WindowSpec::min_height>},
    {"maxWidth", read_member<&WindowSpec::max_width>},
    {"maxHeight", read_member<&WindowSpec::max_height>},
    {"preventOverflow", read_member<&WindowSpec::prevent_overflow>},
    {"resizable", read_member<&WindowSpec::resizable>},
    {"maximizable", read_member<&WindowSpec::maximizable>},
    {"minimizable", read_member<&WindowSpec::minimizable>},
    {"closable", read_member<&WindowSpec::closable>},
    {"title", read_member<&WindowSpec::title>},
    {"fullscreen", read_member<&WindowSpec::fullscreen>},
    {"focus", read_member<&WindowSpec::focus>},
    {"focusable", read_member<&WindowSpec::focusable>},
    {"transparent", read_member<&WindowSpec::transparent>},
    {"maximized", read_member<&WindowSpec::maximized>},
    {"visible", read_member<&WindowSpec::visible>},
    {"decorations", read_member<&WindowSpec::decorations>},
    {"alwaysOnBottom", read_member<&WindowSpec::always_on_bottom>},
    {"alwaysOnTop", read_member<&WindowSpec::always_on_top>},
    {"visibleOnAllWorkspaces", read_member<&WindowSpec::visible_on_all_workspaces>},
    {"contentProtected", read_member<&WindowSpec::content_protected>},
    {"skipTaskbar", read_member<&WindowSpec::skip_taskbar>},
    {"windowClassname", read_member<&WindowSpec::window_classname>},
    {"noRedirectionBitmap", read_member<&WindowSpec::no_redirection_bitmap>},
    {"theme", read_member<&WindowSpec::theme>},
    {"titleBarStyle", read_member<&WindowSpec::title_bar_style>},
    {"trafficLightPosition", read_member<&WindowSpec::traffic_light_position>},
    {"hiddenTitle", read_member<&WindowSpec::hidden_title>},
    {"acceptFirstMouse", read_member<&WindowSpec::accept_first_mouse>},
    {"tabbingIdentifier", read_member<&WindowSpec::tabbing_identifier>},
    {"additionalBrowserArgs", read_member<&WindowSpec::additional_browser_args>},
    {"shadow", read_member<&WindowSpec::shadow>},
    {"windowEffects", read_member<&WindowSpec::window_effects>},
    {"incognito", read_member<&WindowSpec::incognito>},
    {"parent", read_member<&WindowSpec::parent>},
    {"proxyUrl", read_member<&WindowSpec::proxy_url>},
    {"zoomHotkeysEnabled", read_member<&WindowSpec::zoom_hotkeys_enabled>},
    {"browserExtensionsEnabled", read_member<&WindowSpec::browser_extensions_enabled>},
    {"useHttpsScheme", read_member<&WindowSpec::use_https_scheme>},
    {"devtools", read_member<&WindowSpec::devtools>},
    {"backgroundColor", read_member<&WindowSpec::background_color>},
    {"backgroundThrottling", read_member<&WindowSpec::background_throttling>},
    {"javascriptDisabled", read_member<&WindowSpec::javascript_disabled>},
    {"allowLinkPreview", read_member<&WindowSpec::allow_link_preview>},
    {"disableInputAccessoryView", read_member<&WindowSpec::disable_input_accessory_view>},
    {"dataDirectory", read_member<&WindowSpec::data_directory>},
    {"dataStoreIdentifier", read_member<&WindowSpec::data_store_identifier>},
    {"scrollBarStyle", read_member<&WindowSpec::scroll_bar_style>},
    {"limitNavigationsToAppBoundDomains",
     read_member<&WindowSpec::limit_navigations_to_app_bound_domains>},
    {"activityName", read_member<&WindowSpec::activity_name>},
    {"createdByActivityName", read_member<&WindowSpec::created_by_activity_name>},
    {"requestedBySceneIdentifier", read_member<&WindowSpec::requested_by_scene_identifier>},
    {"generalAutofillEnabled", read_member<&WindowSpec::general_autofill_enabled>},
};
// Pins the table at 63 entries, so adding or dropping a field without changing this count stops
// the build.
static_assert(std::size(kWindowFields) == 63);

// Keys of two or more words have a kebab-case spelling too, but for `windowClassname`;
// `disableInputAccessoryView` has a third, snake-case one.
const JsonKeyTable& window_keys() {
    // Built on first use and shared by window_spec_json_keys and read_window_spec_json; the
    // callback gets each field's name and its list of spellings, with the camel-case form first.
    static const JsonKeyTable keys =
        camel_and_kebab_keys(kWindowFields, [](std::string_view name, auto& forms) {
            // Keeping one form leaves only the camel-case spelling.
            if (name == "windowClassname") forms.resize(1);
            if (name == "disableInputAccessoryView") {
                // Appended after the camel and kebab forms, which makes it the third spelling.
                forms.push_back("disable_input_accessory_view");
            }
        });
    return keys;
}

}  // namespace

const std::vector<std::string>& window_spec_json_keys() {
    // Comes from the same key table the reader matches against, so the listed keys and the
    // accepted keys cannot drift apart.
    return window_keys().forms();
}

Result<WindowSpec> read_window_spec_json(std::string_view text) {
    // Refuse makes one unknown top-level key fail the whole object, unlike the Ignore used for
    // nested records.
    return read_record_json(text, kWindowFields, window_keys(), UnknownKeys::Refuse, "WindowSpec");
}

}  // namespace orvane::config
