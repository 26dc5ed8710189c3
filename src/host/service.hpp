#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "host/events.hpp"

namespace orvane::host {

class App;
class Window;
class Webview;
// A service that handles commands includes host/command.hpp, which brings the JSON library.
struct CommandCall;

struct PageScript {
    std::string text;
    bool main_frame_only = true;
    // Engine match patterns ("scheme://host/path", "*" a wildcard in host and path): the script
    // runs only in documents whose address matches one of `allow` (any address when absent;
    // none when empty) and none of `block`.
    std::optional<std::vector<std::string>> allow{};
    std::vector<std::string> block{};
    // The script world it runs in; empty for the page's own.
    std::string world{};
};

// A load of the main frame: started, committed (its document has replaced the one before, and
// the web view's document() is the new one's), finished.
enum class PageLoadEvent { Started, Committed, Finished };

// The host's unit of extension. The host drives a service through these hooks, all on the
// main thread but `handle_command`'s replies, which may come from any thread.
class Service {
  public:
    virtual ~Service() = default;

    virtual std::string_view name() const = 0;
    // Runs once while the application is built, with the service's settings as JSON text
    // (empty when it has none), so that a reader can refuse duplicate keys.
    virtual Status setup(App&, std::string_view /*settings_json*/) { return {}; }
    virtual std::optional<PageScript> page_script() const { return std::nullopt; }
    virtual void on_window_created(App&, Window&) {}
    virtual void on_webview_created(App&, Webview&) {}
    // False stops the navigation.
    virtual bool on_navigation(App&, Webview&, const std::string& /*url*/) { return true; }
    virtual void on_page_load(App&, Webview&, PageLoadEvent) {}
    virtual void on_run_event(App&, RunEvent&) {}
    // False: the service does not handle this command. True: it replies through the call's
    // responder, now or later.
    virtual bool handle_command(App&, CommandCall&) { return false; }
};

}  // namespace orvane::host
