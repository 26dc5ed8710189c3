/*
 * Checks how application_config_folder picks an application's config folder from XDG_CONFIG_HOME,
 * HOME and the account's home folder.
 */
#include "shell/config_folder.hpp"

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

TEST(ApplicationConfigFolder, FollowsTheXdgRulesThenTheHomeFolders) {
    struct Case {
        const char* name;
        ConfigEnvironment environment;
        std::optional<std::string> expected;  // nullopt: locating fails
    };
    // XDG_CONFIG_HOME counts only when it is non-empty and absolute. Otherwise the folder is
    // .config under a non-empty HOME, then under the account folder. With neither, locating fails,
    // even if XDG_CONFIG_HOME is set but unusable.
    const Case cases[] = {
        {"XDG_CONFIG_HOME wins", {"/xdg", "/home/u", "/account"}, "/xdg/app.orvane.desktop"},
        {"relative XDG_CONFIG_HOME is ignored",
         {"cfg", "/home/u", "/account"},
         "/home/u/.config/app.orvane.desktop"},
        {"empty XDG_CONFIG_HOME is ignored",
         {"", "/home/u", std::nullopt},
         "/home/u/.config/app.orvane.desktop"},
        {"HOME", {std::nullopt, "/home/u", "/account"}, "/home/u/.config/app.orvane.desktop"},
        {"empty HOME falls back to the account",
         {std::nullopt, "", "/account"},
         "/account/.config/app.orvane.desktop"},
        {"no HOME",
         {std::nullopt, std::nullopt, "/account"},
         "/account/.config/app.orvane.desktop"},
        {"no home at all", {std::nullopt, "", std::nullopt}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto folder = application_config_folder(c.environment, "app.orvane.desktop");
        ASSERT_EQ(folder.ok(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(folder->string(), *c.expected);
        }
    }
}

}  // namespace
}  // namespace orvane::shell
