// A small program over the GTK backend for the end-to-end tests: one window "main", a page
// script, an echoing "ipc" scheme, the "ipc" message handler and a menu bar. It prints every
// event as one JSON line on standard output and takes commands, one a line, on standard input.
#include <chrono>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/app.hpp"
#include "host/gtk/gtk_backend.hpp"

using namespace orvane;
using namespace orvane::host;
using nlohmann::json;

namespace {

// Held by print, so lines written by the main thread and by workers such as the notify command
// never interleave.
std::mutex out_mutex;

void print(json line) {
    std::lock_guard lock(out_mutex);
    // endl flushes each line, so a test reading the pipe sees each event as soon as it is printed.
    std::cout << line.dump() << std::endl;
}

const char* kind_name(WindowEventKind kind) {
    switch (kind) {
        case WindowEventKind::Resized:
            return "Resized";
        case WindowEventKind::Moved:
            return "Moved";
        case WindowEventKind::CloseRequested:
            return "CloseRequested";
        case WindowEventKind::Destroyed:
            return "Destroyed";
        case WindowEventKind::Focused:
            return "Focused";
        case WindowEventKind::ScaleFactorChanged:
            return "ScaleFactorChanged";
        case WindowEventKind::ThemeChanged:
            return "ThemeChanged";
        // Every kind not listed above is printed as DragAndDrop.
        default:
            return "DragAndDrop";
    }
}

const char* run_name(RunEventKind kind) {
    switch (kind) {
        case RunEventKind::Exit:
            return "Exit";
        case RunEventKind::ExitRequested:
            return "ExitRequested";
        case RunEventKind::Ready:
            return "Ready";
        case RunEventKind::Reopen:
            return "Reopen";
        case RunEventKind::MenuEvent:
            return "MenuEvent";
        case RunEventKind::WindowEvent:
            return "WindowEvent";
        // Any run event kind not listed above is printed as Other.
        default:
            return "Other";
    }
}

json monitor_json(const std::optional<Monitor>& m) {
    // An absent monitor prints as JSON null, and so does an absent name inside a monitor.
    if (!m) return nullptr;
    return {{"name", m->name ? json(*m->name) : json(nullptr)},
            {"size", {m->size.width, m->size.height}},
            {"position", {m->position.x, m->position.y}},
            {"work_area_size", {m->work_area_size.width, m->work_area_size.height}},
            {"work_area_position", {m->work_area_position.x, m->work_area_position.y}},
            {"scale_factor", m->scale_factor}};
}

// Turns a getter's Result into its JSON value, or into {"error": message} when the getter failed,
// so one failing getter does not stop the state line from being printed.
template <class T, class F>
json value_or_error(const Result<T>& result, F convert) {
    if (!result) return {{"error", result.error().message}};
    return convert(*result);
}

// Builds the reply to the state command: window geometry and flags, monitors, cursor, webview
// placement and URL, and the application name. Each part is read separately, so a failure shows up
// in its own field.
json window_state(App& app, Window& w, Webview& v) {
    auto size = [](const PhysicalSize& s) { return json{s.width, s.height}; };
    auto position = [](const PhysicalPosition& p) { return json{p.x, p.y}; };
    auto flag = [](bool b) { return json(b); };
    json monitors = json::array();
    for (const auto& m : app.backend().available_monitors())
        monitors.push_back(monitor_json(m));
    auto cursor = app.backend().cursor_position();
    auto name = app.backend().running_application_name();
    return {{"event", "state"},
            {"inner_size", value_or_error(w.inner_size(), size)},
            {"outer_size", value_or_error(w.outer_size(), size)},
            {"inner_position", value_or_error(w.inner_position(), position)},
            {"outer_position", value_or_error(w.outer_position(), position)},
            {"scale_factor", value_or_error(w.scale_factor(), [](double d) { return json(d); })},
            {"visible", value_or_error(w.is_visible(), flag)},
            {"minimized", value_or_error(w.is_minimized(), flag)},
            {"maximized", value_or_error(w.is_maximized(), flag)},
            {"fullscreen", value_or_error(w.is_fullscreen(), flag)},
            {"focused", value_or_error(w.is_focused(), flag)},
            {"decorated", value_or_error(w.is_decorated(), flag)},
            {"resizable", value_or_error(w.is_resizable(), flag)},
            {"always_on_top", value_or_error(w.is_always_on_top(), flag)},
            {"title", value_or_error(w.title(), [](const std::string& t) { return json(t); })},
            {"theme", value_or_error(w.theme(), [](Theme t) { return json(theme_name(t)); })},
            {"current_monitor", value_or_error(w.current_monitor(), monitor_json)},
            {"monitors", monitors},
            {"primary_monitor", monitor_json(app.backend().primary_monitor())},
            {"cursor", cursor ? json{cursor->x, cursor->y} : json(nullptr)},
            {"webview_position", value_or_error(v.position(), position)},
            {"webview_size", value_or_error(v.size(), size)},
            {"url", v.url()},
            {"application_name", name ? json(*name) : json(nullptr)}};
}

// Runs one command line on the main thread. release, notify and quit are handled before main is
// looked up, so they work even when that window is gone. Every other command needs main and fails
// with "no window main" without it. The returned Status becomes the done line.
Status run_command(App& app, const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    auto pair = app.find_webview_window("main");
    if (command == "release") {
        app.backend().release_single_instance();
        return {};
    }
    if (command == "notify") {
        // The notifier blocks: it runs on a worker, never on the main thread.
        return app.runtime().spawn_blocking([&app] {
            NotifyCall call;
            call.app_name = "Orvane Probe";
            call.replaces_id = 3;
            call.app_icon = "dialog-information";
            call.summary = "Hello";
            call.body = "Wörld & <b>bold</b>";
            call.actions = {"default", "Open"};
            // The hints carry a string, a bool and a 32-bit integer value.
            call.hints = {{"category", std::string("im.received")},
                          {"resident", true},
                          {"urgency", int32_t{2}}};
            call.expire_timeout = 5000;
            auto start = std::chrono::steady_clock::now();
            // The callback receives the notifier's capabilities and returns the call to send; this
            // one ignores them and always sends the same call.
            auto status =
                app.backend().notifier().notify([&call](const Capabilities&) { return call; });
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
            json line = {{"event", "notified"}, {"ok", status.ok()}, {"ms", ms}};
            if (!status) line["error"] = status.error().message;
            print(line);
        });
    }
    if (command == "quit") {
        app.request_exit(0);
        return {};
    }
    if (!pair) return Error{"no window main"};
    Window& w = *pair->window;
    if (command == "state") {
        print(window_state(app, w, *pair->webview));
        return {};
    }
    if (command == "hide") return w.hide();
    if (command == "show") return w.show();
    if (command == "focus") return w.focus();
    if (command == "maximize") return w.maximize();
    if (command == "unmaximize") return w.unmaximize();
    if (command == "drag") return w.start_dragging();
    // Any word other than "on", including no word at all, turns the setting off.
    if (command == "fullscreen" || command == "decorations") {
        std::string on;
        in >> on;
        return command == "fullscreen" ? w.set_fullscreen(on == "on")
                                       : w.set_decorations(on == "on");
    }
    if (command == "move") {
        // Missing numbers leave the coordinates at zero.
        int32_t x = 0, y = 0;
        in >> x >> y;
        return w.set_position({x, y});
    }
    if (command == "resize") {
        uint32_t width = 0, height = 0;
        in >> width >> height;
        return w.set_size({width, height});
    }
    if (command == "eval") {
        std::string script;
        // getline takes the rest of the line, including the space after the command word.
        std::getline(in, script);
        return pair->webview->evaluate_script(script);
    }
    if (command == "popup") {
        MenuNode menu;
        menu.kind = MenuNode::Kind::Submenu;
        MenuNode item;
        item.id = "popup-item";
        item.title = "Popup &Item";
        menu.children.push_back(item);
        // Shows a one-item submenu as a popup at (10, 10) over main.
        return app.backend().popup_menu(menu, w, std::make_optional(std::make_pair(10.0, 10.0)));
    }
    return Error{"unknown command " + command};
}

// Prints the navigation and page-load hooks, which the core hands to services only.
class ProbeService : public Service {
  public:
    std::string_view name() const override { return "probe"; }
    // Prints every navigation, then answers false for any URL containing "blocked" and true
    // otherwise.
    bool on_navigation(App&, Webview&, const std::string& url) override {
        print({{"event", "navigation"}, {"url", url}});
        return url.find("blocked") == std::string::npos;
    }
    void on_page_load(App&, Webview& webview, PageLoadEvent event) override {
        // Any event other than Started and Committed is printed as finished.
        const char* phase = event == PageLoadEvent::Started     ? "started"
                            : event == PageLoadEvent::Committed ? "committed"
                                                                : "finished";
        print({{"event", "load"},
               {"phase", phase},
               {"url", webview.url()},
               {"document", webview.document()}});
    }
};

MenuNode item(std::string id, std::string title, MenuAction action,
              std::optional<Accelerator> accelerator = std::nullopt) {
    MenuNode node;
    node.id = std::move(id);
    node.title = std::move(title);
    node.action = action;
    node.accelerator = std::move(accelerator);
    return node;
}

MenuNode submenu(std::string title, std::vector<MenuNode> children) {
    MenuNode node;
    node.kind = MenuNode::Kind::Submenu;
    node.title = std::move(title);
    node.children = std::move(children);
    return node;
}

// Builds five submenus: Probe (about, a separator, quit), File, Edit, Window and Test with a
// custom item. Every leaf except About has a command-key accelerator.
MenuBar probe_menu_bar() {
    // Builds an accelerator for the given key with the command modifier set.
    auto cmd = [](std::string key) {
        Accelerator a;
        a.key = std::move(key);
        a.command = true;
        return a;
    };
    AboutMetadata about;
    about.name = "Probe";
    about.version = "1.0";
    MenuNode about_item = item("about", "About Probe", MenuAction::About);
    // The about item carries its own metadata for the About action.
    about_item.about = about;
    MenuNode separator;
    separator.kind = MenuNode::Kind::Separator;
    return MenuBar{
        "bar",
        {submenu("Probe",
                 {about_item, separator, item("quit", "Quit Probe", MenuAction::Quit, cmd("q"))}),
         submenu("File", {item("close", "C&lose Window", MenuAction::CloseWindow, cmd("w"))}),
         submenu("Edit", {item("copy", "&Copy", MenuAction::Copy, cmd("c")),
                          item("select-all", "Select &All", MenuAction::SelectAll, cmd("a"))}),
         submenu("Window", {item("minimize", "&Minimize", MenuAction::Minimize, cmd("m"))}),
         submenu("Test", {item("probe-custom", "Custom_Item", MenuAction::Custom, cmd("k"))})}};
}

}  // namespace

int main(int argc, char** argv) {
    // These are defaults that the command-line flags below can change.
    gtk::GtkBackendOptions options;
    options.identifier = "app.orvane.probe";
    options.application_name = "Orvane Probe";
    WindowAttributes main;
    main.label = "main";
    main.title = "오르반 Orvane";
    main.width = 1180;
    main.height = 800;
    main.min_width = 420;
    main.min_height = 600;
    main.center = true;
    main.drag_drop_enabled = false;
    main.title_bar_style = TitleBarStyle::Overlay;
    main.hidden_title = true;
    main.user_agent = "OrvaneProbe/1.0 (e2e)";
    bool hide_on_close = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Reads the flag's value and advances past it. A flag at the end gets "", and unrecognized
        // arguments are skipped.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--url")
            main.url = next();
        else if (arg == "--ca-file")
            options.ca_file = next();
        else if (arg == "--identifier")
            options.identifier = next();
        else if (arg == "--user-agent")
            main.user_agent = next();
        else if (arg == "--hide-on-close")
            hide_on_close = true;
        else if (arg == "--hidden")
            main.visible = false;
    }

    auto app = App::create(gtk::make_gtk_backend(options));
    app->add_service(std::make_shared<ProbeService>());
    app->set_configured_windows({main});
    // Every window gets the same script, which appends the document's readyState at the moment the
    // script runs to window.__probeOrder.
    app->set_page_script_provider([](const host::WindowAttributes&) {
        return std::vector<host::PageScript>{
            {"window.__probeOrder = (window.__probeOrder || []);"
             "window.__probeOrder.push('page-script:' + document.readyState);",
             true}};
    });
    app->backend().register_schemes({"ipc", "brelo"}, "ipc");
    (void)app->backend().set_menu_bar(probe_menu_bar());

    // Echoes each ipc request: prints its method, URI, headers and body, then answers 200 with
    // that same JSON as the body.
    app->set_scheme_handler("ipc", [](App& a, Webview&, SchemeRequest request,
                                      std::shared_ptr<SchemeResponder> responder) {
        json headers = json::object();
        for (const auto& [name, value] : request.headers.entries())
            headers[name] = value;
        json line = {{"event", "scheme"},
                     {"scheme", "ipc"},
                     {"method", request.method},
                     {"uri", request.uri},
                     {"headers", headers}};
        // The probe's own pages send no Blob bodies, so it reads every body it is given.
        auto bytes = request.body ? request.body->read() : Result<std::string>(std::string());
        // A body that cannot be read is printed as a placeholder holding the error, and the
        // request is still answered.
        line["body"] = bytes ? *bytes : "<unreadable: " + bytes.error().message + ">";
        print(line);
        // Answered from a worker: the responder finishes on the main thread.
        (void)a.runtime().spawn([responder, line] {
            SchemeResponse response;
            response.status = 200;
            response.headers = {{"Content-Type", "application/json"},
                                {"Access-Control-Allow-Origin", "*"},
                                {"Access-Control-Expose-Headers", "Brelo-Response"},
                                {"Brelo-Response", "ok"}};
            response.body = line.dump();
            responder->respond(std::move(response));
        });
    });
    app->set_scheme_handler("brelo", [](App&, Webview&, SchemeRequest request,
                                        std::shared_ptr<SchemeResponder> responder) {
        print({{"event", "scheme"},
               {"scheme", "brelo"},
               {"method", request.method},
               {"uri", request.uri}});
        // Every brelo request is answered with status 500 and "asset not found".
        SchemeResponse response{500, {{"Content-Type", "text/plain"}}, "asset not found"};
        // Without this header the page cannot read the answer: the engine applies CORS after
        // the handler has run.
        if (request.uri.find("?cors") != std::string::npos)
            response.headers.add("Access-Control-Allow-Origin", "*");
        responder->respond(std::move(response));
    });
    app->set_message_handler("ipc", [](App&, Webview&, std::string message) {
        // Prints each message posted to the ipc handler.
        print({{"event", "message"}, {"text", message}});
    });
    // Prints every window event with the fields its kind carries. With --hide-on-close, a close
    // request hides the window and cancels the close.
    app->add_window_listener([hide_on_close](Window& window, WindowEvent& event) {
        json line = {
            {"event", "window"}, {"label", window.label()}, {"kind", kind_name(event.kind)}};
        switch (event.kind) {
            case WindowEventKind::Resized:
                line["size"] = {event.size.width, event.size.height};
                break;
            case WindowEventKind::Moved:
                line["position"] = {event.position.x, event.position.y};
                break;
            case WindowEventKind::Focused:
                line["focused"] = event.focused;
                break;
            case WindowEventKind::ScaleFactorChanged:
                line["scale_factor"] = event.scale_factor;
                break;
            case WindowEventKind::ThemeChanged:
                line["theme"] = theme_name(event.theme);
                break;
            default:
                break;
        }
        print(line);
        if (hide_on_close && event.kind == WindowEventKind::CloseRequested) {
            (void)window.hide();
            event.prevent_close();
        }
    });

    // Commands are read on their own thread because std::getline blocks. Each line is posted to
    // the main loop, where run_command runs and the done line is printed. The loop ends at end of
    // input or when post refuses, and the detached thread keeps its own copy of app.
    std::thread([app] {
        std::string line;
        while (std::getline(std::cin, line)) {
            bool sent = app->post([app, line] {
                auto status = run_command(*app, line);
                json done = {{"event", "done"}, {"command", line}, {"ok", status.ok()}};
                if (!status) done["error"] = status.error().message;
                print(done);
            });
            if (!sent) break;
        }
    }).detach();

    // run blocks until the application exits and returns its status, which is printed as the final
    // exit line.
    int status = app->run([](const ShellHandle& a, RunEvent& event) {
        json line = {{"event", "run"}, {"kind", run_name(event.kind)}};
        if (event.kind == RunEventKind::Reopen)
            line["has_visible_windows"] = event.has_visible_windows;
        if (event.kind == RunEventKind::MenuEvent) line["id"] = event.menu_id;
        if (event.kind == RunEventKind::Exit) line["code"] = event.exit_code;
        if (event.kind == RunEventKind::WindowEvent) return;  // printed by the listener
        print(line);
        // On Reopen the main window is shown and focused again, if it still exists.
        if (event.kind == RunEventKind::Reopen) {
            if (auto pair = a->find_webview_window("main")) {
                (void)pair->window->show();
                (void)pair->window->focus();
            }
        }
    });
    // This is the last line the probe prints.
    print({{"event", "exit"}, {"status", status}});
    return status;
}
