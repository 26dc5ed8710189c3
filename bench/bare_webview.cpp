// The baseline for start-to-load timings: one window, one web view, nothing of Orvane's but the
// extra certificate authority the local test site needs. Prints the monotonic clock (seconds,
// CLOCK_MONOTONIC) at start and when the page has finished loading, then exits.
//
//   bare-webview URL [--ca-file PATH] [--echo-scheme] [--stay] [--user-scripts FILE]
//
// --echo-scheme registers the scheme "ipc", answering every request at once with a small JSON
// body (the engine's own round trip, without any bridge); --stay keeps running after the load;
// --user-scripts adds the page scripts of a JSON file that orvane-page-scripts wrote, as Orvane
// adds them, so that their own cost can be told from the rest of the program's.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/gtk/tls_trust.hpp"

namespace {

// State that the three load callbacks share through their user-data pointer. It lives on main's
// stack, so it outlasts the main loop.
struct Bare {
    // Set only when --ca-file loaded a file. While it is empty, a certificate failure is never
    // retried and the load simply fails.
    std::optional<orvane::host::gtk::CaTrust> trust;
    // Allows one certificate retry per run. Any later TLS failure, including one on the retried
    // load, goes back to the engine's default handling, so the program cannot loop reloading.
    bool retried = false;
    bool stay = false;
    // Exit code of main. It starts at 1, so a run that never finishes a load with a URI (the
    // window is closed, or the load failed) exits with 1.
    int status = 1;
};

// g_get_monotonic_time counts microseconds. For example, 12345678901 µs divided by 1e6 gives
// 12345.678901 s, which the six-decimal printf shows in full.
double now() {
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* bare = static_cast<Bare*>(data);
    // Only the finished event is timed. Committed and the other stages are ignored.
    if (event != WEBKIT_LOAD_FINISHED) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || !*uri) return;  // the finish of a load refused on its certificate
    std::printf("load-finished %.6f %s\n", now(), uri);
    // Flushed so that a reader on a pipe gets the line at once, even when --stay keeps the process
    // alive.
    std::fflush(stdout);
    bare->status = 0;
    // Without --stay, leaving the loop makes main return the status just set to 0.
    if (!bare->stay) gtk_main_quit();
}

// Answers each ipc: request synchronously with the same fixed JSON body and headers, without
// looking at the request.
void on_echo_request(WebKitURISchemeRequest* request, gpointer) {
    // The body is 8 characters (a quoted JSON string). sizeof counts the terminating NUL too,
    // giving 9, hence the "- 1" below.
    static const char body[] = "\"Orvane\"";
    // No destroy callback, because the static array outlives the stream.
    GInputStream* stream = g_memory_input_stream_new_from_data(body, sizeof body - 1, nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof body - 1);
    webkit_uri_scheme_response_set_content_type(response, "application/json");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Any origin may read the reply. Exposing Brelo-Response lets cross-origin page script read
    // that header, which CORS would otherwise hide.
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Brelo-Response");
    soup_message_headers_append(headers, "Brelo-Response", "ok");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Drops this function's own references once the request has been finished with the response.
    g_object_unref(response);
    g_object_unref(stream);
}

// Returning TRUE claims the failure and stops the engine's default handling. Returning FALSE lets
// the load fail as usual, which ends in load-failed.
gboolean on_load_failed_with_tls_errors(WebKitWebView* view, gchar* failing_uri,
                                        GTlsCertificate* certificate, GTlsCertificateFlags,
                                        gpointer data) {
    auto* bare = static_cast<Bare*>(data);
    if (bare->retried || !bare->trust) return FALSE;
    // When the loaded CA vouches for no host of this certificate, the refusal stands.
    auto host = bare->trust->vouched_host(failing_uri, certificate);
    if (!host) return FALSE;
    // The exception is granted for this host on the view's own context before the same URI is
    // reloaded, so the second attempt passes the check.
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view),
                                                      certificate, host->c_str());
    // Set before reloading, so a second certificate failure returns FALSE at the check above.
    bare->retried = true;
    webkit_web_view_load_uri(view, failing_uri);
    return TRUE;
}

// Only reports the failure. The status stays 1 unless some load finishes afterwards.
void on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    std::fprintf(stderr, "load failed: %s: %s\n", uri, error->message);
}

// Adds the scripts as Orvane's backend adds them: frames, world, allow and block lists.
bool add_user_scripts(WebKitUserContentManager* content, const char* path) {
    std::ifstream file(path);
    // Parsing with exceptions off turns malformed input into a discarded value instead of a throw.
    // That value, or a missing "scripts" key, reports failure to main.
    auto json = nlohmann::json::parse(file, nullptr, false);
    if (json.is_discarded() || !json.contains("scripts")) return false;
    for (const auto& script : json["scripts"]) {
        // Builds the NULL-terminated C string array that WebKit takes. Every pattern is copied
        // into `owned` before any c_str() pointer is taken, so growth of `owned` cannot move
        // strings already pointed to. `owned` must outlive the returned array.
        auto list = [](const nlohmann::json& patterns, std::vector<std::string>& owned) {
            std::vector<const gchar*> array;
            for (const auto& p : patterns)
                owned.push_back(p.get<std::string>());
            for (const auto& p : owned)
                array.push_back(p.c_str());
            array.push_back(nullptr);
            return array;
        };
        std::vector<std::string> allow_owned, block_owned;
        std::vector<const gchar*> allow, block;
        // A null allow list means no restriction. An empty one matches no page, so that script is
        // not added at all.
        if (!script["allow"].is_null()) {
            if (script["allow"].empty()) continue;
            allow = list(script["allow"], allow_owned);
        }
        // Always built, even from an absent or empty list. The array then holds only the
        // terminating nullptr.
        block = list(script["block"], block_owned);
        auto text = script["text"].get<std::string>();
        auto world = script["world"].get<std::string>();
        auto frames = script["main_frame_only"].get<bool>() ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                            : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
        // allow is non-empty only when an allow list was built, and then holds at least the
        // nullptr. A null allow list leaves it empty and passes nullptr.
        const gchar* const* allow_list = allow.empty() ? nullptr : allow.data();
        // Size 1 means only the terminator. For example, "block": [] gives size 1 and passes
        // nullptr, while one pattern gives size 2 and passes the array.
        const gchar* const* block_list = block.size() > 1 ? block.data() : nullptr;
        // An empty world name uses the page's default script world. Any other name injects into
        // that named world.
        WebKitUserScript* user_script =
            world.empty() ? webkit_user_script_new(text.c_str(), frames,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                   allow_list, block_list)
                          : webkit_user_script_new_for_world(
                                text.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                world.c_str(), allow_list, block_list);
        webkit_user_content_manager_add_script(content, user_script);
        // Drops the local reference once the script has been handed to the content manager.
        webkit_user_script_unref(user_script);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Printed before argument parsing and gtk_init, so the start time covers all of the program's
    // own setup.
    std::printf("started %.6f\n", now());
    std::fflush(stdout);
    std::string url;
    Bare bare;
    bool echo = false;
    const char* user_scripts = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Options that take a value match only when another argument follows. A trailing
        // "--ca-file" falls through to the last branch and becomes the URL. Any unrecognised
        // argument becomes the URL, and the last one wins.
        if (arg == "--ca-file" && i + 1 < argc) {
            auto trust = orvane::host::gtk::CaTrust::load(argv[++i]);
            if (!trust) {
                std::fprintf(stderr, "%s\n", trust.error().message.c_str());
                // Exit code 2 marks setup errors, distinct from 1 for a run with no finished load.
                return 2;
            }
            bare.trust = std::move(*trust);
        } else if (arg == "--echo-scheme") {
            echo = true;
        } else if (arg == "--user-scripts" && i + 1 < argc) {
            user_scripts = argv[++i];
        } else if (arg == "--stay") {
            bare.stay = true;
        } else {
            url = arg;
        }
    }
    if (url.empty()) {
        std::fprintf(stderr, "usage: bare-webview URL [--ca-file PATH]\n");
        return 2;
    }
    gtk_init(nullptr, nullptr);
    // Registered on the default context before the view is created, so the view, which uses that
    // context, handles ipc: from its first load. Marking the scheme secure keeps secure pages from
    // treating its requests as insecure content.
    if (echo) {
        WebKitWebContext* context = webkit_web_context_get_default();
        webkit_web_context_register_uri_scheme(context, "ipc", on_echo_request, nullptr, nullptr);
        webkit_security_manager_register_uri_scheme_as_secure(
            webkit_web_context_get_security_manager(context), "ipc");
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 800);
    GtkWidget* view = webkit_web_view_new();
    // Scripts are added before the first load, so they already apply at document start of the
    // first page.
    if (user_scripts &&
        !add_user_scripts(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view)),
                          user_scripts)) {
        std::fprintf(stderr, "cannot read %s\n", user_scripts);
        return 2;
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    // All three handlers get the same Bare, which stays valid until main returns after gtk_main.
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &bare);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &bare);
    g_signal_connect(view, "load-failed-with-tls-errors",
                     G_CALLBACK(on_load_failed_with_tls_errors), &bare);
    // Closing the window ends the loop too, leaving status at 1 if nothing finished.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    // The load only starts here. Its signals are delivered from inside gtk_main.
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
    gtk_main();
    return bare.status;
}
