/*
 * Dispatches window commands by name through a fixed table of functions that share one signature.
 * run resolves the target window from the label argument or the calling window, and executes the
 * chosen function on the main thread; respond then sends its Result back. get_all_windows is
 * answered apart, without a window. The page script is the drag-region script with the platform
 * name filled in.
 */
#include "shell/services/window_service.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "host/app.hpp"
#include "shell/bridge/page_scripts.hpp"
#include "shell/bridge/script_text.hpp"
#include "shell/services/command_args.hpp"
#include "shell/services/geometry_json.hpp"
#include "shell/services/json_readers.hpp"
#include "shell/services/main_thread.hpp"

namespace orvane::shell {

using nlohmann::json;

namespace {

using Command = Result<json> (*)(host::App&, host::Window&, const CommandArgs&);

// Query is a pointer to a Window member function taking no arguments; each table entry
// instantiates one, and answer turns its result into the reply.
template <auto Query>
Result<json> query(host::App&, host::Window& window, const CommandArgs&) {
    return answer((window.*Query)());
}

// Both coordinates are required numbers; the first missing or ill-typed one rejects the call
// before the backend is asked.
Result<json> monitor_from_point(host::App& app, host::Window&, const CommandArgs& args) {
    auto x = args.required("x", json_read::number);
    if (!x) return x.error();
    auto y = args.required("y", json_read::number);
    if (!y) return y.error();
    return to_json_value(app.backend().monitor_from_point(*x, *y));
}

Result<json> available_monitors(host::App& app, host::Window&, const CommandArgs&) {
    json monitors = json::array();
    for (const auto& monitor : app.backend().available_monitors())
        monitors.push_back(to_json_value(monitor));
    return monitors;
}

// Does nothing for a window that cannot be resized; a maximized window is unmaximized, and an
// unmaximized one is maximized only if maximizable. Any failed query or action becomes the reply's
// error; otherwise the reply is null.
Result<json> internal_toggle_maximize(host::App&, host::Window& window, const CommandArgs&) {
    auto resizable = window.is_resizable();
    if (!resizable) return resizable.error();
    if (!*resizable) return json(nullptr);
    auto maximized = window.is_maximized();
    if (!maximized) return maximized.error();
    // Left default when nothing is done, which passes the check below.
    Status done;
    if (*maximized) {
        done = window.unmaximize();
    } else {
        auto maximizable = window.is_maximizable();
        if (!maximizable) return maximizable.error();
        if (*maximizable) done = window.maximize();
    }
    if (!done) return done.error();
    return json(nullptr);
}

Result<json> start_dragging(host::App&, host::Window& window, const CommandArgs&) {
    auto done = window.start_dragging();
    if (!done) return done.error();
    return json(nullptr);
}

struct Entry {
    std::string_view name;
    Command run;
};

using W = host::Window;
// Looked up by linear search in handle_command. The monitor and cursor entries ignore the window
// argument, yet run still needs the target window to exist before calling them.
constexpr std::array<Entry, 26> kCommands{{
    {"scale_factor", query<&W::scale_factor>},
    {"inner_position", query<&W::inner_position>},
    {"outer_position", query<&W::outer_position>},
    {"inner_size", query<&W::inner_size>},
    {"outer_size", query<&W::outer_size>},
    {"is_fullscreen", query<&W::is_fullscreen>},
    {"is_minimized", query<&W::is_minimized>},
    {"is_maximized", query<&W::is_maximized>},
    {"is_focused", query<&W::is_focused>},
    {"is_decorated", query<&W::is_decorated>},
    {"is_resizable", query<&W::is_resizable>},
    {"is_maximizable", query<&W::is_maximizable>},
    {"is_minimizable", query<&W::is_minimizable>},
    {"is_closable", query<&W::is_closable>},
    {"is_visible", query<&W::is_visible>},
    {"is_enabled", query<&W::is_enabled>},
    {"is_always_on_top", query<&W::is_always_on_top>},
    {"title", query<&W::title>},
    {"theme", query<&W::theme>},
    {"current_monitor", query<&W::current_monitor>},
    {"primary_monitor",
     [](host::App& app, host::Window&, const CommandArgs&) -> Result<json> {
         return to_json_value(app.backend().primary_monitor());
     }},
    {"monitor_from_point", monitor_from_point},
    {"available_monitors", available_monitors},
    {"cursor_position", [](host::App& app, host::Window&,
                           const CommandArgs&) { return answer(app.backend().cursor_position()); }},
    {"internal_toggle_maximize", internal_toggle_maximize},
    {"start_dragging", start_dragging},
}};

// The first pair whose window has the label; null when no web view's window carries it.
std::shared_ptr<host::Window> find_window(const host::App& app, const std::string& label) {
    for (const auto& pair : app.webview_windows()) {
        if (pair.window->label() == label) return pair.window;
    }
    return nullptr;
}

json all_window_labels(const host::App& app) {
    std::vector<std::string> labels;
    for (const auto& pair : app.webview_windows()) {
        const auto& label = pair.window->label();
        // A window listed once per web view it holds is reported once, in order of first
        // appearance.
        if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
    }
    return labels;
}

Result<json> run(host::App& app, const host::CommandCall& call, Command command) {
    CommandArgs args(call);
    auto label = args.optional("label", json_read::text);
    if (!label) return label.error();
    // label is a Result of an optional string, hence the double dereference.
    const std::string& wanted = *label && !(*label)->empty() ? **label : call.window_label;
    auto window = find_window(app, wanted);
    if (!window) return Error{"window not found"};
    return on_main_thread(app, [&] { return command(app, *window, args); });
}

}  // namespace

std::optional<host::PageScript> WindowService::page_script() const {
    std::string script(embedded::drag_region_script_js);
    // The script's placeholder text is replaced with a JSON-parse expression of kPageOsName before
    // the script is handed out.
    replace_placeholder(script, "__TEMPLATE_os_name__", json_parse_expression(kPageOsName));
    return host::PageScript{std::move(script), /*main_frame_only=*/true};
}

bool WindowService::handle_command(host::App& app, host::CommandCall& call) {
    if (call.command == "get_all_windows") {
        call.resolve(all_window_labels(app));
        return true;
    }
    // Names not in the table return false, leaving the call unanswered by this service.
    auto entry = std::find_if(kCommands.begin(), kCommands.end(),
                              [&](const Entry& e) { return e.name == call.command; });
    if (entry == kCommands.end()) return false;
    respond(call, run(app, call, entry->run));
    return true;
}

}  // namespace orvane::shell
