/*
 * Feeds `parse_user_dirs` a user-dirs file and checks which assignments it keeps. Values kept are
 * quoted and either absolute or begin with "$HOME" followed by "/" or nothing, which expands to
 * the given home. Escaped quotes are unescaped, leading spaces are allowed, and a repeated name
 * keeps its last value. Unquoted, relative, "$HOMEDocs", unterminated and nameless lines are
 * dropped.
 */
#include "shell/services/xdg_user_dirs.hpp"

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

TEST(UserDirs, ReadsQuotedAssignmentsRelativeToHome) {
    const char* text =
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "  XDG_MUSIC_DIR=\"/srv/music\"\n"
        "XDG_VIDEOS_DIR=\"$HOME/My \\\"Videos\\\"\"\n"
        "XDG_PUBLICSHARE_DIR=\"$HOME\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/Old\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
        "XDG_TEMPLATES_DIR=Templates\n"
        "XDG_PICTURES_DIR=\"Pictures\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOMEDocs\"\n"
        "XDG_BROKEN_DIR=\"$HOME/unterminated\n"
        "=\"/nameless\"";
    auto dirs = parse_user_dirs(text, "/home/u");
    std::map<std::string, std::string, std::less<>> expected{
        {"XDG_DESKTOP_DIR", "/home/u/Desktop"},      {"XDG_MUSIC_DIR", "/srv/music"},
        {"XDG_VIDEOS_DIR", "/home/u/My \"Videos\""}, {"XDG_PUBLICSHARE_DIR", "/home/u"},
        {"XDG_DOWNLOAD_DIR", "/home/u/Downloads"},
    };
    EXPECT_EQ(dirs, expected);
}

}  // namespace
}  // namespace orvane::shell
