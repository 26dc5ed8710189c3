/*
 * Checks that run_contained catches whatever a task throws and writes one line to standard error
 * for it, and writes nothing for a task that ends normally.
 */
#include "host/detached_thread.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace orvane::host {
namespace {

// A task that fails ends alone, and says so on standard error.
TEST(RunContained, ATaskThatThrowsEndsWithALineOnStandardError) {
    struct Case {
        const char* what;
        std::function<void()> task;
        std::string written;
    };
    const Case cases[] = {
        {"a task that ends", [] {}, ""},
        {"a standard exception", [] { throw std::runtime_error("the disk is gone"); },
         "a background task failed: the disk is gone\n"},
        {"anything else", [] { throw 42; },
         "a background task failed with an exception of unknown type\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStderr();
        // If the exception escaped here the test would end, so reaching the next line already
        // shows the task was contained.
        run_contained(c.task);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written);
    }
}

}  // namespace
}  // namespace orvane::host
