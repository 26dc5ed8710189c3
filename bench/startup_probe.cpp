// Start-up probe for the whole-process benchmarks, preloaded into the program it measures
// (LD_PRELOAD), so that Orvane and the bare engine are timed by the same code and neither
// carries any of it. It writes one JSON line per moment to standard output, with the monotonic
// clock (seconds, CLOCK_MONOTONIC):
//   {"probe":"init"}       the probe's constructor: the libraries are loaded and relocated
//   {"probe":"load_uri"}   the program asks the web view for its first page
//   {"probe":"committed"}  that page's load committed (its first bytes reached the engine; a
//                          load refused on its certificate and retried counts once, retried)
//   {"probe":"finished"}   that page's load finished
// It interposes webkit_web_view_load_uri and watches that web view's load-changed signal.
#include <dlfcn.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

bool watching = false;
bool committed = false;

void emit(const char* moment) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("{\"probe\": \"%s\", \"t\": %ld.%09ld}\n", moment, static_cast<long>(now.tv_sec),
                now.tv_nsec);
    std::fflush(stdout);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // A load refused on its certificate (the test site's, before the program trusts it) finishes
    // without a commit; the load that follows is the one timed.
    if (event == WEBKIT_LOAD_COMMITTED && !committed) {
        committed = true;
        emit("committed");
    } else if (event == WEBKIT_LOAD_FINISHED && committed) {
        emit("finished");
        g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed),
                                             nullptr);
    }
}

__attribute__((constructor)) void probe_init() {
    emit("init");
    // The engine's own processes are the same for both programs: they run without the probe.
    unsetenv("LD_PRELOAD");
}

}  // namespace

extern "C" void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    using LoadUri = void (*)(WebKitWebView*, const gchar*);
    static auto real = reinterpret_cast<LoadUri>(dlsym(RTLD_NEXT, "webkit_web_view_load_uri"));
    if (!watching) {
        watching = true;
        emit("load_uri");
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    }
    real(view, uri);
}
