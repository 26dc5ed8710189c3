/*
 * Tests resolve_starting_executable, which returns the canonical form of a path, refuses one that
 * passes through a symbolic link and reports a missing file as an operating-system error. It also
 * tests starting_executable, which holds this process's own executable.
 */
#include "host/process.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace orvane::host {
namespace {

TEST(StartingExecutable, CanonicalUnlessALinkIsOnTheWay) {
    testing::TempDir dir;
    // The temporary folder may itself sit behind a link, so every path is built from its canonical
    // form and the only links on the way are the two made below.
    const auto real = std::filesystem::canonical(dir.path());
    testing::write_file(real / "Orvane.app/Contents/MacOS/orvane", "");
    std::filesystem::create_directory_symlink(real / "Orvane.app", real / "Linked.app");
    std::filesystem::create_symlink(real / "Orvane.app/Contents/MacOS/orvane",
                                    real / "Orvane.app/Contents/MacOS/alias");

    // The . and .. parts are not refused; the result is the same path without them.
    auto plain = resolve_starting_executable(real / "Orvane.app/Contents/./MacOS/../MacOS/orvane");
    ASSERT_TRUE(plain) << plain.error().message;
    EXPECT_EQ(*plain, real / "Orvane.app/Contents/MacOS/orvane");

    // One link is a folder on the way to the file, the other is the last part itself; both are
    // refused.
    for (const char* linked :
         {"Linked.app/Contents/MacOS/orvane", "Orvane.app/Contents/MacOS/alias"}) {
        SCOPED_TRACE(linked);
        auto through_link = resolve_starting_executable(real / linked);
        ASSERT_FALSE(through_link);
        EXPECT_NE(through_link.error().message.find("symbolic link"), std::string::npos);
    }
    auto missing = resolve_starting_executable(real / "Orvane.app/Contents/MacOS/gone");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
}

TEST(StartingExecutable, IsThisProcessesExecutable) {
    const auto& recorded = starting_executable();
    ASSERT_TRUE(recorded) << recorded.error().message;
    // /proc/self/exe is the Linux link to the running executable, so its canonical form is the
    // path starting_executable must hold.
    EXPECT_EQ(*recorded, std::filesystem::canonical("/proc/self/exe"));
}

}  // namespace
}  // namespace orvane::host
