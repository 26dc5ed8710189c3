/*
 * Tests how the bundle-type marker text maps to a package type, and that the marker sits in the
 * test executable as a sized data symbol. It also tests how the update target and platform keys
 * are formed for the host and for macOS.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/subprocess.hpp"
#include "update/bundle_type.hpp"
#include "update/platform.hpp"

namespace orvane::update {
namespace {

TEST(BundleType, MarkerTextsMapToPackageTypes) {
    struct Case {
        std::string_view marker, name;
    };
    // Only an exact marker text selects a type; unknown, overlong or empty text falls back to app.
    const Case cases[] = {
        {"__BRELO_BUNDLE_TYPE_VAR_DEB", "deb"},
        {"__BRELO_BUNDLE_TYPE_VAR_RPM", "rpm"},
        {"__BRELO_BUNDLE_TYPE_VAR_APP", "appimage"},  // "_APP" is the AppImage
        {"__BRELO_BUNDLE_TYPE_VAR_MSI", "msi"},
        {"__BRELO_BUNDLE_TYPE_VAR_NSS", "nsis"},
        {"__BRELO_BUNDLE_TYPE_VAR_UNK", "app"},
        {"__BRELO_BUNDLE_TYPE_VAR_DEBX", "app"},  // 28 bytes
        {"", "app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        EXPECT_EQ(bundle_type_name(bundle_type_from_marker(c.marker)), c.name);
    }
    // In the test executable itself the marker reads as App.
    EXPECT_EQ(read_bundle_type(), BundleType::App);
}

// A packaging step finds the marker by its symbol in the executable and overwrites it there.
TEST(BundleType, MarkerIsAnExportedSymbolOf27BytesInTheExecutable) {
    std::string output;
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    ASSERT_EQ(testing::run_command({"nm", "-S", "--defined-only", self}, &output), 0);
    // An nm line ends with the symbol name, so the match is anchored on the trailing newline, and
    // the line is cut from the newline before it.
    auto at = output.find(" __BRELO_BUNDLE_TYPE\n");
    ASSERT_NE(at, std::string::npos);
    auto line_start = output.rfind('\n', at) + 1;
    auto line = output.substr(line_start, at - line_start);
    // "<address> <size> <type>": size 0x1b, a global data symbol.
    EXPECT_NE(line.find(" 000000000000001b "), std::string::npos) << line;
    // Either the read-only data type letter or the writable data type letter is accepted.
    EXPECT_TRUE(line.ends_with(" R") || line.ends_with(" D")) << line;
}

TEST(PlatformKeys, HostAndMacOsValues) {
    EXPECT_EQ(update_target(host_operating_system()), "linux");
    EXPECT_EQ(update_target(OperatingSystem::MacOS), "darwin");
    // Without an override the keys run from the most specific one, with the bundle type, to the
    // plain os-arch key; an override replaces the whole list with that single key.
    EXPECT_EQ(platform_keys("linux", kUpdateArch, "app", std::nullopt),
              (std::vector<std::string>{"linux-x86_64-app", "linux-x86_64"}));
    EXPECT_EQ(platform_keys("darwin", kUpdateArch, "app", std::nullopt),
              (std::vector<std::string>{"darwin-x86_64-app", "darwin-x86_64"}));
    EXPECT_EQ(platform_keys("linux", kUpdateArch, "app", std::string("custom-key")),
              (std::vector<std::string>{"custom-key"}));
}

}  // namespace
}  // namespace orvane::update
