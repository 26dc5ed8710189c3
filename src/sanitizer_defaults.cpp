// Built into every program of the sanitizer build.
//
// GIO loads modules (TLS, proxies) whose dynamic thread-local storage clang 14's leak checker
// tracks through __tls_get_addr; a worker thread caught inside that call at exit leaves a
// half-written range that the checker then reads, and it crashes ("Tracer caught signal 11").
// Static thread-local storage and every stack are still scanned.
extern "C" const char* __lsan_default_options() {
    return "intercept_tls_get_addr=0";
}
