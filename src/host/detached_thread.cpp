/*
 * Turns a refused thread into an error value instead of an exception, and keeps a task's exception
 * inside that task, reporting it on standard error.
 */
#include "host/detached_thread.hpp"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace orvane::host {

Status start_detached_thread(std::function<void()> body) {
    try {
        // The thread is detached at once, so nothing can later wait for the body or stop it.
        std::thread(std::move(body)).detach();
        return {};
    } catch (const std::system_error& error) {
        return Error{std::string("failed to start a thread: ") + error.what()};
    } catch (const std::bad_alloc&) {
        return Error{"failed to start a thread: out of memory"};
    }
}

void run_contained(const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& error) {
        // Swallowing here ends only this task; the thread returns normally.
        std::fprintf(stderr, "a background task failed: %s\n", error.what());
    } catch (...) {
        std::fputs("a background task failed with an exception of unknown type\n", stderr);
    }
}

}  // namespace orvane::host
