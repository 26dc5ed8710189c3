/*
 * Prints a thread-failure report to standard error, naming the thread, its kernel thread id and
 * the source place, and ends the process for start-up failures.
 */
#include "shell/startup/fatal.hpp"

#include <unistd.h>

#include <sys/syscall.h>
#include <cstdlib>
#include <iostream>

namespace orvane::shell {

namespace {
// The place from the source tree's root: "src/...".
std::string_view relative(const char* file) {
    std::string_view path(file);
    size_t src = path.rfind("/src/");
    // The last "/src/" wins: "/build/app/src/shell/a.cpp" becomes "src/shell/a.cpp"; a path
    // without it is printed whole.
    return src == std::string_view::npos ? path : path.substr(src + 1);
}
}  // namespace

void report_thread_failure(std::string_view thread_name, std::string_view message,
                           SourcePlace where) {
    std::cerr << "\nthread '" << thread_name << "' (" << syscall(SYS_gettid) << ") failed at "
              << relative(where.file) << ":" << where.line << ":" << where.column << ":\n"
              << message << "\nnote: run the program under gdb to see a backtrace\n";
    std::cerr.flush();
}

void fatal_startup_failure(std::string_view message, SourcePlace where) {
    report_thread_failure("main", message, where);
    std::exit(kFatalExitStatus);
}

}  // namespace orvane::shell
