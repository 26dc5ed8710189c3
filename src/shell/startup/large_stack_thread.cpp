/*
 * Runs caller work on a joinable pthread with a chosen stack size and name, and blocks until it
 * ends. The work and the name reach the thread through a Start record on the caller's stack, which
 * outlives the thread because the caller joins before returning.
 */
#include "shell/startup/large_stack_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace orvane::shell {

namespace {
struct Start {
    const std::function<void()>* work;
    std::string name;
};

void* thread_main(void* arg) {
    auto* start = static_cast<Start*>(arg);
    // Linux keeps 15 bytes of a thread's name; a name that cannot be set is no failure.
    (void)pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
    (*start->work)();
    return nullptr;
}

// Formats a pthread error code together with its strerror text.
std::string os_error(int code) {
    return "Os { code: " + std::to_string(code) + ", message: \"" + std::strerror(code) + "\" }";
}
}  // namespace

Status run_on_thread_and_wait(const std::string& name, size_t stack_size,
                              const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (int rc = pthread_attr_init(&attributes); rc != 0) return Error{os_error(rc)};
    int rc = pthread_attr_setstacksize(&attributes, stack_size);
    Start start{&work, name};
    pthread_t thread;
    // A failed stack-size setting skips the thread's creation, yet the attributes below are still
    // destroyed once on every path after a successful init.
    if (rc == 0) rc = pthread_create(&thread, &attributes, thread_main, &start);
    pthread_attr_destroy(&attributes);
    if (rc != 0) return Error{os_error(rc)};
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace orvane::shell
