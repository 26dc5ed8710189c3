#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "config/builtin_values.hpp"

namespace orvane::shell {
namespace {

// Notifications name the desktop file by the application identifier, so the build must make
// the file under exactly that name.
TEST(DesktopEntry, IsConfiguredUnderTheApplicationIdentifier) {
    const std::string path = std::string(ORVANE_BINARY_DIR) + "/packaging/" +
                             config::builtin_values().identifier + ".desktop";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::stringstream text;
    text << file.rdbuf();
    const std::string entry = text.str();
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    for (const char* line : {"\nType=Application\n", "\nName=Orvane\n", "\nExec=", "\nIcon="}) {
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(entry.find('@'), std::string::npos) << "unconfigured placeholder";
}

}  // namespace
}  // namespace orvane::shell
