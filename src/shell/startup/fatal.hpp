#pragma once

#include <string_view>

namespace orvane::shell {

inline constexpr int kFatalExitStatus = 101;

// Where a failing call stands in the source (std::source_location is not usable with clang 14).
struct SourcePlace {
    const char* file;
    unsigned line;
    unsigned column;
#if defined(__has_builtin) && __has_builtin(__builtin_COLUMN)
    static SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                               unsigned column = __builtin_COLUMN()) {
        return {file, line, column};
    }
#else
    static SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {file, line, 1};
    }
#endif
};

// A fatal start-up failure on the main thread: an empty line, the thread and the place, the
// message, a note on backtraces; then the process ends with status 101.
[[noreturn]] void fatal_startup_failure(std::string_view message,
                                        SourcePlace where = SourcePlace::current());

// The report a failing thread writes about itself, without ending the process.
void report_thread_failure(std::string_view thread_name, std::string_view message,
                           SourcePlace where);

}  // namespace orvane::shell
